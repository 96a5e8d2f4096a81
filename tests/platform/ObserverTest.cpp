// The platform's observer seam, seen from an observer of the test's own in
// place of the test control: what it hears, and that the shipped library
// offers nothing of the test control but the seam.

#include "OperatingSystem.h"
#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORMetaClass.h"
#include "QORPlatformObserver.h"
#include "om_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Operation = QORPlatformOperation;

// Keeps every call it hears, with its arguments as they came.
class Recorder final : public QORPlatformObserver {
public:
  // The identifiers and texts inside arguments stay pointers to the caller's data, so a recorded
  // call may be read only while that data lives.
  struct Call {
    Operation operation;
    const void* subject;
    std::vector<QORObservedArgument> arguments;
  };

  // Records before it decides, so a call that is failed or made to raise is still in calls. The
  // outcome goes back to the platform, which acts on it.
  Outcome Enter(Operation operation, const void* subject, const QORObservedArgument* arguments,
                int argumentCount) override {
    calls.push_back(Call{operation, subject, {arguments, arguments + argumentCount}});
    if (operation == failing) return Outcome::Fail;
    if (operation == raising) throw std::runtime_error("raised by the observer");
    return Outcome::Proceed;
  }

  std::vector<Call> calls;
  // Count_ serves as no operation, so neither branch in Enter is taken until a test sets one of
  // these two.
  Operation failing = Operation::Count_;
  Operation raising = Operation::Count_;
};

// Puts a recorder in the test control's place for the length of a test.
class ObserverTest : public testing::Test {
protected:
  // Setting an observer returns the one it replaces. TearDown puts that back, which also keeps the
  // platform from calling a recorder that is destroyed with the fixture.
  void SetUp() override { previous_ = QORSetPlatformObserver(&recorder); }
  void TearDown() override { QORSetPlatformObserver(previous_); }

  Recorder recorder;

private:
  QORPlatformObserver* previous_ = nullptr;
};

GUID IID_Observed = {0xC0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

TEST_F(ObserverTest, HearsEachCallWithItsArgumentsUnformatted) {
  int object = 0;
  // The twelve parameters are heard as twelve arguments in the same order. The object's address
  // arrives as the subject, while argument 5, in its place, is only the text "object".
  AddDictionary(&IID_Observed, &CLSID_QORMetaClass, "ObserverTestClass", "MetaObject", nullptr,
                &object, nullptr, nullptr, 1, 0, 2, nullptr);
  ASSERT_EQ(recorder.calls.size(), 1u);
  const Recorder::Call& call = recorder.calls[0];
  EXPECT_EQ(call.operation, Operation::AddDictionary);
  EXPECT_EQ(call.subject, &object);
  ASSERT_EQ(call.arguments.size(), 12u);
  EXPECT_EQ(call.arguments[0].kind, QORObservedArgument::Identifier);
  EXPECT_EQ(call.arguments[0].identifier, &IID_Observed);  // the caller's own, not a copy
  EXPECT_EQ(call.arguments[1].identifier, &CLSID_QORMetaClass);
  EXPECT_EQ(call.arguments[2].kind, QORObservedArgument::Text);
  EXPECT_STREQ(call.arguments[2].text, "ObserverTestClass");
  EXPECT_EQ(call.arguments[4].text, nullptr);  // no library name
  EXPECT_STREQ(call.arguments[5].text, "object");
  EXPECT_EQ(call.arguments[7].text, nullptr);  // no factory
  EXPECT_EQ(call.arguments[8].kind, QORObservedArgument::Number);
  EXPECT_EQ(call.arguments[8].number, 1);
  EXPECT_EQ(call.arguments[10].number, 2);

  recorder.calls.clear();
  {
    // The inner braces end the guard's life before the list is checked, so GuardLeave is heard;
    // the metaclass is created and deleted while the guard is held.
    om_guard guard;
    delete new QORMetaClass(&IID_Observed, "ObserverTestClass", nullptr, nullptr,
                            QORTypeOfClassInterface);
  }
  std::vector<Operation> heard;
  for (const Recorder::Call& each : recorder.calls) heard.push_back(each.operation);
  EXPECT_EQ(heard, (std::vector<Operation>{Operation::GuardEnter, Operation::MetaClassNew,
                                           Operation::MetaClassConstruct,
                                           Operation::MetaClassDelete, Operation::GuardLeave}));
  ASSERT_EQ(recorder.calls[1].arguments.size(), 1u);
  EXPECT_EQ(recorder.calls[1].arguments[0].number, static_cast<long long>(sizeof(QORMetaClass)));
}

TEST_F(ObserverTest, ItsOutcomeDecidesTheCall) {
  // Both are static because the last Register leaves them in the dictionary when the test ends.
  static GUID iid = {0xC0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
  static QORMetaClass bound(&iid, "ObserverTestBound", nullptr, nullptr, QORTypeOfClassInterface);
  QORMetaClass* const metaClass = &bound;

  // The three outcomes are tried in turn: Fail makes Register return false and store nothing, an
  // exception passes through QORGetEnv to its caller, and Proceed lets the same registration
  // succeed.
  recorder.failing = Operation::FillDictionaryRegister;
  EXPECT_FALSE(QORFillDictionary::Register(iid, metaClass));
  EXPECT_EQ(QORFillDictionary::Lookup(iid), nullptr);

  recorder.failing = Operation::Count_;
  recorder.raising = Operation::GetEnv;
  EXPECT_THROW(QORGetEnv("PATH"), std::runtime_error);

  recorder.raising = Operation::Count_;
  EXPECT_TRUE(QORFillDictionary::Register(iid, metaClass));
  EXPECT_EQ(QORFillDictionary::Lookup(iid), metaClass);
}

TEST_F(ObserverTest, NothingIsHeardOnceItIsRemoved) {
  QORGetEnv("PATH");
  EXPECT_EQ(QORSetPlatformObserver(nullptr), &recorder);
  QORGetEnv("PATH");
  QORSysLogAbend(nullptr);
  { om_guard guard; }
  // Only the GetEnv before the removal was kept. The second one, the SysLogAbend and the guard
  // went unheard.
  EXPECT_EQ(recorder.calls.size(), 1u);
}

// The shipped library exports the seam and none of the test control, whose
// own library is linked to this test.
TEST(PlatformLibraryTest, ExportsTheObserverSeamAndNoTestControl) {
  std::string error;
  void* platform = OpenLibrary(QORPLATFORM_LIBRARY_PATH, error);
  ASSERT_NE(platform, nullptr) << error;
  // The symbols are looked up by their mangled names, as these are C++ functions; a change of
  // parameter types or namespace changes the string. Finding this one also shows that the lookup
  // works, so the null answers below mean absence.
  EXPECT_NE(FindLibrarySymbol(platform, "_Z22QORSetPlatformObserverP19QORPlatformObserver"),
            nullptr);
  for (const char* name : {"_ZN10QORTesting6EventsEv", "_ZN10QORTesting11ClearEventsEv",
                           "_ZN10QORTesting11ClearFaultsEv", "_ZN10QORTesting11GuardIsFreeEv"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindLibrarySymbol(platform, name), nullptr);
  }
  CloseLibrary(platform);
}

}  // namespace
