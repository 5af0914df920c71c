#ifndef SCENE_SCENE_INPUTS_H_
#define SCENE_SCENE_INPUTS_H_

#include <string>

#include "scene/scene_run.h"

// The reading of a scene's inputs beyond disparity-eval's: maps of every
// format (SceneInputs::kEveryFormat) and a non-occluded ground truth in
// place of the mask. Each returns the first failure with its message line,
// like EvaluateScene.

// Reads the reconstruction, then the ground truth, with ReadMapFile, and
// checks that their sizes agree. A message names the format found ("Cannot
// open or parse the reconstruction NumPy file: PATH (Error: REASON)"; no
// format name when none was found) and both sizes ("Reconstruction image
// size (3x2) does not fit the ground truth image size (2x3).").
//
// When ArraysAreReadInPlace(request), the maps' arrays are checked as
// they would be copied but not copied: evaluation->reconstruction_array
// and ->ground_truth_array, which are otherwise left as they are, view them,
// `reconstruction` holds their size and room for the pass's errors (what it
// holds is not the map), and `ground_truth` their size and no pixel.
SceneFailure ReadMapsOfEveryFormat(const SceneRequest& request,
                                   SceneEvaluation* evaluation,
                                   std::string* message);

// Whether a scene of `request` is evaluated on its maps' arrays where
// they are, as the Python module's evaluate() reads them: both maps are
// arrays (SceneRequest::arrays), nothing is drawn or evaluated after the
// pass (no visualization directory, no further block), and no value of
// either is changed first (no ground-truth mark of a missing value, no
// enlargement), nor a non-occluded ground truth read.
bool ArraysAreReadInPlace(const SceneRequest& request);

// Reads the PNG mask as disparity-eval does, for maps already read. A mask
// of another size gets both sizes in its message; a file that is no PNG
// gets what it is ("(Error: Found a JPEG file; the mask must be a PNG
// file.)"); any other failure disparity-eval's message.
SceneFailure ReadMaskNamingItsFormat(const SceneRequest& request,
                                     SceneEvaluation* evaluation,
                                     std::string* message);

// Reads the non-occluded ground truth with ReadMapFile, checks its size
// against the maps already read and makes the mask from it (see
// SceneEvaluation). Its failures are kMask and kMaskSize.
SceneFailure ReadNonOccludedGroundTruth(const SceneRequest& request,
                                        SceneEvaluation* evaluation,
                                        std::string* message);

#endif  // SCENE_SCENE_INPUTS_H_
