#include "batch/json_report.h"

#include "io/whole_file.h"

std::string JsonDocumentText(const nlohmann::json& document) {
  // nlohmann writes a non-finite number as null, which is how the file
  // gives an infinite value. Invalid UTF-8 in a scene name or message is
  // replaced, not thrown at.
  return document.dump(2, ' ', false,
                       nlohmann::json::error_handler_t::replace) +
         '\n';
}

bool WriteJsonReport(const std::string& path, const nlohmann::json& document) {
  return WriteWholeFile(path, JsonDocumentText(document));
}
