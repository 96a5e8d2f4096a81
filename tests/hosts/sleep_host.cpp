// A process that only sleeps, for a long while: what a module starts, in
// the tests that show that nothing a module starts outlives its inspection.

#include <chrono>
#include <thread>

int main() { std::this_thread::sleep_for(std::chrono::seconds(1000)); }
