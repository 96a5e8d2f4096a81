#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORMetaClass.h"
#include "om_guard.h"

#include "OperatingSystem.h"
#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Other identifiers are made from copies of this one: a flipped bit in Data1 gives one that nobody
// answers, and a changed last byte of Data4 gives the facets of ManyAnswers.
GUID IID_TestFacet = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// A component answering one more interface through an extension.
class Extension : public QORBaseUnknown {};

class Component : public QORBaseUnknown {
public:
  // destroyed may be null. Otherwise it must outlive the component, whose destructor writes
  // through it.
  explicit Component(bool* destroyed = nullptr) : destroyed_(destroyed) {
    extension_ = new Extension;
    AddExtension(IID_TestFacet, extension_);
  }
  ~Component() override {
    if (destroyed_) *destroyed_ = true;
  }
  // Handed over to the base class by AddExtension, so the destructor does not delete it. The
  // pointer is valid only while the component lives.
  Extension* extension_;

private:
  bool* destroyed_;
};

TEST(ComponentTest, ExtensionsShareTheImplementationsCountAndIdentity) {
  bool destroyed = false;
  auto* component = new Component(&destroyed);
  EXPECT_EQ(component->GetRefCount(), 1u);

  void* answer = nullptr;
  ASSERT_EQ(component->QueryInterface(IID_TestFacet, &answer), S_OK);
  EXPECT_EQ(answer, component->extension_);
  EXPECT_EQ(component->GetRefCount(), 2u);
  EXPECT_EQ(component->extension_->GetImpl(0), component);
  EXPECT_TRUE(component->extension_->IsEqual(component));

  // Asked from the extension, the base interface is the implementation.
  void* base = nullptr;
  ASSERT_EQ(component->extension_->QueryInterface(IID_QORBaseUnknown, &base), S_OK);
  EXPECT_EQ(base, component);
  EXPECT_EQ(component->GetRefCount(), 3u);

  GUID unknown = IID_TestFacet;
  unknown.Data1 ^= 1;
  // Starts out non-null so that the check below proves a failed query writes null to its output.
  void* none = &unknown;
  EXPECT_EQ(component->QueryInterface(unknown, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // Three references are out: the initial one and two from the queries. Releasing through the
  // extension takes the shared count from 3 to 2, the next call makes it 1, and the last one
  // destroys the component.
  component->extension_->Release();
  component->Release();
  EXPECT_FALSE(destroyed);
  component->Release();
  EXPECT_TRUE(destroyed);
}

// A component answering `count` interfaces, every other one through an
// extension, and the first one a second time, which overrides the first
// answer: more answers than the component keeps in place.
class ManyAnswers : public QORBaseUnknown {
public:
  // The index replaces the last byte, so facets are distinct for indices 0 to 255.
  static GUID Facet(int i) {
    GUID iid = IID_TestFacet;
    iid.Data4[7] = static_cast<std::uint8_t>(i);
    return iid;
  }

  // count must be at least 1, because answers[0] is replaced after the loop. For count 4 the loop
  // answers 0 and 2 with the component and 1 and 3 with extensions; facet 0 then gets an extension
  // too, making five answers and three extensions.
  explicit ManyAnswers(int count, int* extensionsLeft) {
    for (int i = 0; i < count; ++i) {
      if (i % 2) {
        answers.push_back(new CountedExtension(extensionsLeft));
        AddExtension(Facet(i), answers.back());
      } else {
        answers.push_back(this);
        AnswerInterface(Facet(i), this);
      }
    }
    answers[0] = new CountedExtension(extensionsLeft);
    AddExtension(Facet(0), answers[0]);
  }
  std::vector<QORBaseUnknown*> answers;

private:
  class CountedExtension : public QORBaseUnknown {
  public:
    explicit CountedExtension(int* left) : left_(left) { ++*left_; }
    ~CountedExtension() override { --*left_; }

  private:
    int* left_;
  };
};

TEST(ComponentTest, EachInterfaceGetsItsLatestAnswerHoweverManyThereAre) {
  for (int count : {1, 3, 4, 7}) {
    SCOPED_TRACE(count);
    int extensionsLeft = 0;
    auto* component = new ManyAnswers(count, &extensionsLeft);
    // Runs one index past the end: Facet(count) was never entered and must be refused.
    for (int i = 0; i <= count; ++i) {
      void* answer = nullptr;
      const HRESULT result = component->QueryInterface(ManyAnswers::Facet(i), &answer);
      if (i == count) {
        EXPECT_EQ(result, E_NOINTERFACE);
        continue;
      }
      ASSERT_EQ(result, S_OK) << i;
      EXPECT_EQ(answer, component->answers[i]) << i;
      // Each successful query added a reference. Giving it back here, even through an extension,
      // is what returns the component's count to 1 after the loop.
      static_cast<QORBaseUnknown*>(answer)->Release();
    }
    EXPECT_EQ(component->GetRefCount(), 1u);
    component->Release();
    EXPECT_EQ(extensionsLeft, 0);  // every extension, in place or not, went with it
  }
}

TEST(ComponentTest, HandlesHoldOneReferenceAndGiveItBack) {
  auto* component = new Component;
  auto* other = new Component;
  {
    QORBaseUnknown_var handle(component);
    EXPECT_EQ(component->GetRefCount(), 2u);
    QORBaseUnknown_var copy = handle;
    EXPECT_EQ(component->GetRefCount(), 3u);
    copy = other;  // reassignment gives back the previous reference
    EXPECT_EQ(component->GetRefCount(), 2u);
    EXPECT_EQ(other->GetRefCount(), 2u);
    // A move hands the reference over without changing the count, and leaves the source empty.
    QORBaseUnknown_var moved = std::move(handle);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(handle), nullptr);
    EXPECT_EQ(component->GetRefCount(), 2u);
    moved = std::move(copy);  // the moved-over reference goes at once
    EXPECT_EQ(component->GetRefCount(), 1u);
  }
  // Leaving the scope returns the one reference still held, the one moved has on other, taking it
  // from 2 to 1. The component was already back at 1.
  EXPECT_EQ(component->GetRefCount(), 1u);
  EXPECT_EQ(other->GetRefCount(), 1u);
  component->Release();
  other->Release();
}

TEST(ComponentTest, EqualToIsTrueForTwoNullsOrOneComponent) {
  auto* component = new Component;
  EXPECT_TRUE(QORBaseUnknown_var::equal_to(nullptr, nullptr));
  EXPECT_FALSE(QORBaseUnknown_var::equal_to(component, nullptr));
  EXPECT_FALSE(QORBaseUnknown_var::equal_to(nullptr, component));
  // The two pointers name different objects, so this holds only because identity is compared, not
  // addresses.
  EXPECT_TRUE(QORBaseUnknown_var::equal_to(component->extension_, component));
  component->Release();
}

TEST(ComponentTest, AnEmptyHandleRaisesTheNullHandleErrorWhenUsed) {
  QORBaseUnknown_var empty;
  EXPECT_THROW(empty->AddRef(), QORNullHandleError);
  EXPECT_THROW(QORBaseUnknown_var::ThrowErrorNullVar(), QORNullHandleError);
}

TEST(ComponentTest, ObjectsAreOfTheBaseClassUnlessTheyOverrideIt) {
  // This component lives on the stack, so its count must never reach zero. The query by name
  // raises it to 2 and the final Release brings it back to 1.
  Component component;
  EXPECT_EQ(component.GetMetaObject(), QORBaseUnknown::MetaObject());
  EXPECT_STREQ(component.IsA(), "QORBaseUnknown");
  EXPECT_TRUE(component.IsAKindOf("QORBaseUnknown"));
  EXPECT_FALSE(component.IsAKindOf("QORI2DLAxisAccess"));
  EXPECT_EQ(component.QueryInterface("QORBaseUnknown"), &component);
  EXPECT_EQ(component.GetRefCount(), 2u);
  component.Release();
}

TEST(ComponentTest, TheGuardIsReentrant) {
  ASSERT_TRUE(QORTesting::GuardIsFree());
  {
    om_guard outer;
    {
      om_guard inner;  // the holder may take it again
      EXPECT_FALSE(QORTesting::GuardIsFree());
    }
    EXPECT_FALSE(QORTesting::GuardIsFree());
  }
  EXPECT_TRUE(QORTesting::GuardIsFree());
}

// The guard is held until the other thread is seen asleep in its attempt to
// take it, the one place where it can wait, or seen holding it, which a
// guard that did not exclude it would let it do at once: no time is
// guessed.
TEST(ComponentTest, TheGuardHoldsAnotherThreadBackUntilItIsGiven) {
  if (!kSystemTellsAWaitingThread)
    GTEST_SKIP() << "this system does not tell whether a thread waits";
  std::atomic<long> otherThread{0};  // its number, once it is about to take the guard
  std::atomic<bool> otherThreadGotIt{false};
  std::thread other;
  {
    om_guard guard;
    other = std::thread([&] {
      otherThread = CurrentThreadNumber();
      om_guard theirs;
      otherThreadGotIt = true;
    });
    long number = 0;
    while ((number = otherThread.load()) == 0) std::this_thread::yield();
    while (!otherThreadGotIt && !ThreadWaits(number)) std::this_thread::yield();
    EXPECT_FALSE(otherThreadGotIt.load());
  }
  other.join();
  EXPECT_TRUE(otherThreadGotIt);
  EXPECT_TRUE(QORTesting::GuardIsFree());
}

}  // namespace
