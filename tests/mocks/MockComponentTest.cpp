// Each mock is a component of the platform that answers its interface and
// nothing else, counts its references, and meets its expectations through
// the interface.

#include "MockCases.h"

#include "QORBaseUnknown_var.h"
#include "QORIContainer.h"
#include "QORISpecObject.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

// The mock under test, with a flag that its destructor raises.
template <class Mock>
class Observed : public Mock {
public:
  explicit Observed(bool& deleted) : deleted_(deleted) {}
  ~Observed() override { deleted_ = true; }

private:
  bool& deleted_;
};

const InterfaceKey& KeyOf(const GUID& identifier) {
  return *std::find_if(
      std::begin(kInterfaceKeys), std::end(kInterfaceKeys),
      [&identifier](const InterfaceKey& key) { return key.identifier == identifier; });
}

template <class Case>
class MockComponentTest : public testing::Test {
protected:
  using Mock = typename Case::Mock;
  using Interface = typename Mock::MockedInterface;
  static constexpr bool kHasHandle = !std::is_void_v<typename Case::Handle>;

  // The mock's interface held by a handle: the interface's own where it has
  // one, otherwise a platform handle over what QueryInterface answers.
  static QORBaseUnknown_var Hold(QORBaseUnknown* object) {
    if constexpr (kHasHandle) {
      return typename Case::Handle(object);
    } else {
      void* answer = nullptr;
      object->QueryInterface(Interface::ClassId(), &answer);
      QORBaseUnknown_var held(static_cast<QORBaseUnknown*>(answer));
      if (answer) static_cast<QORBaseUnknown*>(answer)->Release();
      return held;
    }
  }

  ~MockComponentTest() override { argument_->Release(); }

  QORBaseUnknown* argument_ = new QORBaseUnknown;
};

// GoogleTest's own names, by position, given explicitly: clang's pedantic
// warnings reject the macro without this argument. The test runner names
// each test after its case type.
struct CaseNumber {
  template <class Case>
  static std::string GetName(int position) {
    return std::to_string(position);
  }
};

TYPED_TEST_SUITE(MockComponentTest, ListedMockCases, CaseNumber);

template <class Case>
class MockHandleTest : public MockComponentTest<Case> {};
TYPED_TEST_SUITE(MockHandleTest, ListedHandleMockCases, CaseNumber);

template <class Case>
class MockOperationTest : public MockComponentTest<Case> {};
TYPED_TEST_SUITE(MockOperationTest, OperationCases, CaseNumber);

TYPED_TEST(MockComponentTest, AnswersItsInterfaceByIdentifierAndByName) {
  using Interface = typename TestFixture::Interface;
  const auto mock = QORMakeMock<typename TestFixture::Mock>();
  Interface* const expected = mock.get();

  void* byIdentifier = nullptr;
  ASSERT_EQ(mock->QueryInterface(Interface::ClassId(), &byIdentifier), S_OK);
  EXPECT_EQ(byIdentifier, expected);
  static_cast<QORBaseUnknown*>(byIdentifier)->Release();

  // By the name as text: in a fresh process where only the mock has made
  // the interface known to the dictionary.
  QORBaseUnknown* const byName = mock->QueryInterface(KeyOf(Interface::ClassId()).name);
  EXPECT_EQ(byName, expected);
  if (byName) byName->Release();
}

TYPED_TEST(MockHandleTest, CastToItsHandleHoldsTheMock) {
  using Interface = typename TestFixture::Interface;
  const auto mock = QORMakeMock<typename TestFixture::Mock>();
  const typename TypeParam::Handle handle(mock.get());
  EXPECT_EQ(static_cast<Interface*>(handle), mock.get());
  EXPECT_EQ(mock->GetRefCount(), 2u);
}

TYPED_TEST(MockComponentTest, AnswersNoOtherInterface) {
  using Interface = typename TestFixture::Interface;
  const auto mock = QORMakeMock<typename TestFixture::Mock>();
  for (const InterfaceKey& other : kInterfaceKeys) {
    if (other.identifier == Interface::ClassId()) continue;
    SCOPED_TRACE(other.name);
    void* answer = &answer;
    EXPECT_EQ(mock->QueryInterface(other.identifier, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    other.metaObject();
    EXPECT_EQ(mock->QueryInterface(other.name), nullptr);
  }
  // Handles of the platform's interfaces, which the layout services cast to.
  EXPECT_EQ(static_cast<QORIContainer*>(QORIContainer_var(mock.get())), nullptr);
  EXPECT_EQ(static_cast<QORISpecObject*>(QORISpecObject_var(mock.get())), nullptr);
  EXPECT_EQ(mock->GetRefCount(), 1u);
}

TYPED_TEST(MockOperationTest, ExpectationIsMetThroughTheHandle) {
  using Interface = typename TestFixture::Interface;
  const auto mock = QORMakeMock<testing::StrictMock<typename TestFixture::Mock>>();
  const QORBaseUnknown_var handle = TestFixture::Hold(mock.get());
  ASSERT_NE(static_cast<QORBaseUnknown*>(handle), nullptr);
  TypeParam::CallLast(*mock, *static_cast<Interface*>(static_cast<QORBaseUnknown*>(handle)),
                      this->argument_);
  EXPECT_TRUE(testing::Mock::VerifyAndClearExpectations(mock.get()));
  EXPECT_EQ(this->argument_->GetRefCount(), 1u);
}

TYPED_TEST(MockComponentTest, ReferencesBalanceWhenTheHandlesGo) {
  bool deleted = false;
  auto mock = QORMakeMock<Observed<typename TestFixture::Mock>>(deleted);
  EXPECT_EQ(mock->GetRefCount(), 1u);
  {
    const QORBaseUnknown_var held = TestFixture::Hold(mock.get());
    const QORBaseUnknown_var copy = held;
    QORBaseUnknown* const byName = mock->QueryInterface(TestFixture::Interface::ClassName());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(mock->GetRefCount(), 4u);
    byName->Release();
  }
  EXPECT_EQ(mock->GetRefCount(), 1u);
  EXPECT_FALSE(deleted);
  mock.reset();
  EXPECT_TRUE(deleted);
}

}  // namespace
