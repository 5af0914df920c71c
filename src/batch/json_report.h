#ifndef BATCH_JSON_REPORT_H_
#define BATCH_JSON_REPORT_H_

#include <nlohmann/json.hpp>
#include <string>

// The text of the JSON file of `document` (see RunJsonDocument): two
// spaces of indentation and a line end, every number the shortest text
// that reads back to the same double, an infinite one null. Text that is
// not valid UTF-8 is replaced (U+FFFD), never refused.
std::string JsonDocumentText(const nlohmann::json& document);

// Writes JsonDocumentText(document) whole (see WriteWholeFile). Returns
// false when the file cannot be written.
bool WriteJsonReport(const std::string& path, const nlohmann::json& document);

#endif  // BATCH_JSON_REPORT_H_
