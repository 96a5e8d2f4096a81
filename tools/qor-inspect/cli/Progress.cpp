#include "Progress.h"

#include "ReportOutput.h"

#include <algorithm>
#include <cstdio>

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kRedrawn(100);
// A module running this long is named on the line.
constexpr std::chrono::milliseconds kSlow(1000);

}  // namespace

Progress::Progress(bool shown, std::vector<std::string> names, std::string what)
    : shown_(shown), names_(std::move(names)), what_(std::move(what)) {}

Progress::~Progress() { Clear(); }

void Progress::Started(std::size_t index) { running_[index] = Clock::now(); }

void Progress::Done(std::size_t index) {
  running_.erase(index);
  ++done_;
}

void Progress::Show() {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - lastDrawn_ < kRedrawn) return;
  lastDrawn_ = now;
  std::string line = "qor-inspect: " + std::to_string(done_) + " of " +
                     std::to_string(names_.size()) + " " + what_ + " inspected";
  const auto longest = std::min_element(
      running_.begin(), running_.end(),
      [](const auto& one, const auto& other) { return one.second < other.second; });
  if (longest != running_.end() && now - longest->second >= kSlow) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s",
                  std::chrono::duration<double>(now - longest->second).count());
    line += ", " + TerminalText(names_[longest->first], UnsafeBytes::Replaced) + " running for " +
            seconds;
  }
  // Back to the line's start, the line, and the rest of the old one cleared.
  std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Clear() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}
