#ifndef BATCH_WEIGHTS_FILE_H_
#define BATCH_WEIGHTS_FILE_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"

// Sets the weights of `scenes` from a tab-separated file of scene names and
// weights (an optional header line "scene<TAB>weight" first), for every
// method of a scene; scenes it does not name keep the weight 1. Read like a
// manifest. A name that is no scene, or that has a weight already, is an error.
bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error);

#endif  // BATCH_WEIGHTS_FILE_H_
