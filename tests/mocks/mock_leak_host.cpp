// Sets an expectation on a mock, meets it through a handle, and then gives
// back every reference, or with the argument "leak" keeps one, as code under
// test that forgets a Release would.

#include "QORInterfaceMocks.h"

#include <cstring>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
  const auto mock = QORMakeMock<QORIDrwPrintableMock>();
  EXPECT_CALL(*mock, Print(nullptr)).WillOnce(testing::Return(S_OK));
  const QORIDrwPrintable_var printable(mock.get());
  printable->Print(nullptr);
  if (leak) mock->AddRef();
  return 0;
}
