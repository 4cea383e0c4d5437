#pragma once
// Best times per course in "records.txt": one line per course,
//   <course key> <best> <split 1> .. <split N>
// fields separated by one blank, floats with 9 significant digits, lines ended by a line feed.
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace Corvane {

// The first valid line for the course: a finite best above 0, then stopCount splits, each finite,
// above 0, not above the best and not below the split before it. The outputs change only on success.
bool ReadRecord(std::istream& in, const std::string& key, size_t stopCount, float& best, std::vector<float>& splits);
// Why the records text holds a line of the course that ReadRecord must skip ("" when none does):
// such a best is lost at the course's next finish.
std::string RecordLineDamage(const std::string& text, const std::string& key, size_t stopCount);
// 9 significant digits, general notation: 61.25 stays 61.25, 1/3 becomes 0.333333343.
std::string FormatRecordFloat(float value);
// The new file: every line of `existing` whose first word differs from the key, in order, then
// the course's line last. Blank lines and the course's old lines are dropped.
std::string RewriteRecords(const std::string& existing, const std::string& key, float best,
                           const std::vector<float>& splits);
// A path in double quotes, each quote or backslash inside it escaped.
std::string QuotePath(const std::string& path);

}  // namespace Corvane
