/*
 * Reads the weights line by line and stores each parsed weight straight into the caller's scenes.
 * ReadWeights opens the source, hands it to the line loop and closes it whether the loop succeeds
 * or fails. As weights are stored while lines are still being read, a failure at a later line
 * leaves the earlier weights in place.
 */
#include "batch/weights_file.h"

#include <map>

#include "batch/scene_check.h"
#include "batch/text_lines.h"

namespace {

bool ReadWeightLines(TextSource* source, std::vector<BatchScene>* scenes,
                     std::string* error) {
  std::map<std::string, std::vector<BatchScene*>> by_name;
  // One name can stand for several entries, one per method, so each name keeps a list. The
  // pointers stay valid because the vector is not resized while they are in use.
  for (BatchScene& scene : *scenes) by_name[scene.name].push_back(&scene);
  std::map<std::string, int> lines_by_name;
  const std::vector<int> slots = {0, 1};
  std::vector<std::string> fields(2);
  for (bool is_first = true;; is_first = false) {
    size_t count = 0;
    const LineRead read = ReadFields(source, slots, &fields, &count);
    const int number = source->line_number;
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kNulByte) {
      *error = LineError(number, "holds a NUL byte");
      return false;
    }
    if (read == LineRead::kTooManyFields || count != 2) {
      *error = LineError(number, "not a scene and a weight");
      return false;
    }
    if (is_first && fields[0] == "scene" && fields[1] == "weight") continue;
    const auto scene = by_name.find(fields[0]);
    if (scene == by_name.end()) {
      *error = LineError(number, "no scene \"" + fields[0] + "\"");
      return false;
    }
    // An insert that finds the name taken changes nothing, so the entry still holds the earlier
    // line's number for the message.
    const auto first = lines_by_name.insert({fields[0], number});
    if (!first.second) {
      *error = LineError(number, "scene \"" + fields[0] +
                                     "\" has a weight already (line " +
                                     std::to_string(first.first->second) + ")");
      return false;
    }
    std::string reason;
    double weight = 1;
    if (!ParseWeight(fields[1], &weight, &reason)) {
      *error = LineError(number, WeightReason(fields[1], reason));
      return false;
    }
    for (BatchScene* method : scene->second) method->weight = weight;
  }
  // The loop also leaves at the end of input, so a read error has to be asked for before success
  // is reported.
  if (HasReadError(*source)) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error) {
  TextSource source;
  if (!OpenTextSource(path, false, &source, error)) return false;
  const bool is_read = ReadWeightLines(&source, scenes, error);
  CloseTextSource(&source);
  return is_read;
}
