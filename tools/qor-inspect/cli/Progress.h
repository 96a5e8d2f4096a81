#ifndef Progress_h
#define Progress_h

// The one line on a terminal that tells how far a run of many modules has
// come: works done of all, and the one that has run longest. It is drawn
// over itself on standard error and cleared at the end, so that nothing of
// it stays between the tool's other lines.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

class Progress {
public:
  // Shows nothing unless `shown`; `names` are the works', by number, and
  // `what` what they are ("modules", or "files" while it is not known
  // which of them are modules).
  Progress(bool shown, std::vector<std::string> names, std::string what);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Started(std::size_t index);
  void Done(std::size_t index);
  // Draws the line anew, at most every so often.
  void Show();
  // Takes the line away, before anything else is written.
  void Clear();

private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  std::vector<std::string> names_;
  std::string what_;
  std::size_t done_ = 0;
  std::map<std::size_t, Clock::time_point> running_;
  Clock::time_point lastDrawn_{};
};

#endif
