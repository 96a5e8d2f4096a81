#ifndef SystemTypesCheck_h
#define SystemTypesCheck_h

// What a translation unit that includes both <windows.h> and our headers may
// rely on: one GUID, one HRESULT, one IUnknown, and identifiers, result codes
// and components that work with the system's functions and macros.

#include <gtest/gtest.h>

#include <type_traits>

inline void CheckSystemTypes() {
  static_assert(std::is_same_v<decltype(QOR2DLLoadServices::Is2DLContLoaded(nullptr)), HRESULT>);
  static_assert(std::is_base_of_v<IUnknown, QORBaseUnknown>);
  EXPECT_TRUE(IsEqualGUID(QORI2DLAxisAccess::ClassId(), IID_QORI2DLAxisAccess));
  EXPECT_FALSE(IsEqualGUID(IID_QORI2DLAxisAccess, IID_QORI2DLPlaneAccess));
  EXPECT_STREQ(QORI2DLAxisAccess::ClassName(), "QORI2DLAxisAccess");

  // A component answers the system's IID_IUnknown, through the system's type.
  QORBaseUnknown* component = new QORBaseUnknown;
  void* answer = nullptr;
  EXPECT_TRUE(SUCCEEDED(component->QueryInterface(IID_IUnknown, &answer)));
  ASSERT_EQ(answer, static_cast<IUnknown*>(component));
  EXPECT_EQ(static_cast<IUnknown*>(answer)->Release(), 1u);
  EXPECT_TRUE(FAILED(component->QueryInterface(IID_IDispatch, &answer)));
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(component->Release(), 0u);
}

#endif
