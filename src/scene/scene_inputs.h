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
SceneFailure ReadMapsOfEveryFormat(const SceneRequest& request,
                                   SceneEvaluation* evaluation,
                                   std::string* message);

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
