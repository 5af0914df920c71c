/*
 * Decides whether a run's outputs would land in a refused place, replace one of its inputs or
 * coincide with one another. FindOutputConflict checks the places first, then lists outputs and
 * inputs as RunFile entries, whose identity holds a place for the path and, where one is known,
 * the file itself. It looks each output up among the inputs and then among the outputs before it,
 * and the first hit becomes the message.
 */
#include "batch/output_conflicts.h"

#include <algorithm>
#include <map>

#include "batch/batch_run.h"
#include "batch/text_lines.h"
#include "io/file_identity.h"
#include "io/output_path.h"
#include "io/output_place.h"
#include "visualization/comparison_image.h"
#include "visualization/scene_images.h"

namespace {

// A file of the run: the words that name it in a message, its path as
// given, and what is known of it.
struct RunFile {
  // Worded in lower case to stand inside a sentence; Capitalized adapts it when it opens the
  // message.
  std::string role;
  std::string path;
  // Place and file each have their own flag, and a part whose flag is unset takes no part in the
  // comparisons.
  PathIdentity identity;
};

// Adds an empty path too, unlike AddOutput, so callers test the optional paths first.
void AddInput(const std::string& role, const std::string& path,
              std::vector<RunFile>* inputs) {
  inputs->push_back({role, path, IdentifyInput(path)});
}

void AddOutput(const std::string& role, const std::string& path,
               std::vector<RunFile>* outputs) {
  // An empty path stands for an output that was not asked for.
  if (!path.empty()) outputs->push_back({role, path, IdentifyOutput(path)});
}

std::vector<RunFile> Inputs(const BatchFiles& files,
                            const std::vector<BatchScene>& scenes) {
  std::vector<RunFile> inputs;
  // Standard input and output are files too when the shell made them so:
  // `--manifest - < m.tsv` reads m.tsv, `> out.txt` writes the tables there.
  if (NamesStandardInput(files.manifest)) {
    inputs.push_back({"the manifest", "standard input", IdentifyOpenFile(0)});
  } else if (!files.manifest.empty()) {
    AddInput("the manifest", files.manifest, &inputs);
  }
  // Listed among the inputs so that an output is compared with it: a CSV path out.txt together
  // with `> out.txt` is then reported as replacing standard output.
  inputs.push_back({"standard output", "standard output", IdentifyOpenFile(1)});
  if (!files.weights.empty())
    AddInput("the weights file", files.weights, &inputs);
  for (const BatchScene& scene : scenes) {
    // A scene that failed at discovery (a folder that lacks a map) is not
    // read, but the files it has are still the benchmark's.
    const bool is_failed = !scene.failure.empty();
    // Marks where this scene's inputs start, so that the removal below leaves the manifest and the
    // earlier scenes' files in place.
    const size_t first = inputs.size();
    AddInput("the reconstruction of scene " + scene.name,
             scene.reconstruction_path, &inputs);
    AddInput("the ground truth of scene " + scene.name, scene.ground_truth_path,
             &inputs);
    if (scene.non_occluded_ground_truth_path.empty()) {
      AddInput("the mask of scene " + scene.name, scene.mask_path, &inputs);
    } else {
      AddInput("the non-occluded ground truth of scene " + scene.name,
               scene.non_occluded_ground_truth_path, &inputs);
    }
    for (const SceneRegion& region : scene.regions) {
      AddInput("the mask of region " + region.name + " of scene " + scene.name,
               region.path, &inputs);
    }
    if (!scene.runtime_path.empty()) {
      AddInput("the run-time file of scene " + scene.name, scene.runtime_path,
               &inputs);
    }
    if (!scene.image_path.empty()) {
      AddInput("the image of scene " + scene.name, scene.image_path, &inputs);
    }
    if (!is_failed) continue;
    // Without this, a path that a failed scene lacks would still claim its place and block an
    // output there. A scene that did not fail keeps its entries even when a file is missing.
    inputs.erase(std::remove_if(inputs.begin() + first, inputs.end(),
                                [](const RunFile& input) {
                                  return !input.identity.has_file;
                                }),
                 inputs.end());
  }
  return inputs;
}

// The images named `files` of one scene folder. Their place is found once
// for the folder; the files themselves only exist when the folder does.
void AddImages(const std::string& folder, const std::string& role,
               const std::vector<std::string>& files,
               std::vector<RunFile>* outputs) {
  if (IsLink(folder)) return;
  const std::string probe = "image";
  PathPlace folder_place;
  const bool has_place =
      FindPathPlace(JoinOutputPath(folder, probe), &folder_place);
  // Cutting the probe name off leaves the part of the path that does not exist yet. A rest of
  // "a/image" gives "a/", so the folder is still missing and a file x.png gets the rest "a/x.png"
  // without another look-up; a rest of "image" gives "", so the folder exists.
  const std::string rest_before =
      folder_place.rest.substr(0, folder_place.rest.size() - probe.size());
  const bool does_folder_exist = rest_before.empty();
  for (const std::string& file : files) {
    RunFile image;
    image.role = role;
    image.path = JoinOutputPath(folder, file);
    image.identity.has_place = has_place;
    image.identity.place = folder_place;
    image.identity.place.rest = rest_before + file;
    // In an existing folder the image may already be there, so its own identity replaces the one
    // put together above.
    if (does_folder_exist) image.identity = IdentifyOutput(image.path);
    outputs->push_back(image);
  }
}

void AddSceneImages(const BatchFiles& files, const BatchScene& scene,
                    std::vector<RunFile>* outputs) {
  const std::string scene_folder =
      JoinOutputPath(files.images.directory, scene.name);
  // A method's folder takes a name in the scene's folder, where the
  // scene's own images go too (a method named comparison.png).
  if (files.images.has_method_folders) {
    AddImages(
        scene_folder,
        "the folder of method " + scene.method + " of scene " + scene.name,
        {scene.method}, outputs);
  }
  AddImages(SceneImageFolder(files.images.directory, scene,
                             files.images.has_method_folders),
            "an image of scene " + scene.name,
            SceneImageFileNames(files.images, SceneImagesFor(files.thresholds)),
            outputs);
}

// An image of the scene's own folder rather than a method's.
void AddSceneFolderImage(const BatchFiles& files, const BatchScene& scene,
                         const std::string& file_name,
                         std::vector<RunFile>* outputs) {
  AddImages(JoinOutputPath(files.images.directory, scene.name),
            "an image of scene " + scene.name,
            ImageFileNames(files.images, file_name), outputs);
}

// The outputs other than the scenes' images.
std::vector<RunFile> FileOutputs(const BatchFiles& files) {
  std::vector<RunFile> outputs;
  AddOutput("the JSON file", files.json, &outputs);
  AddOutput("the CSV file", files.csv, &outputs);
  AddOutput("the table", files.table, &outputs);
  AddOutput("the report page", files.report_page, &outputs);
  for (const std::string& figure : files.figure_files) {
    AddOutput("a figure", figure, &outputs);
  }
  return outputs;
}

std::vector<RunFile> Outputs(const BatchFiles& files,
                             const std::vector<BatchScene>& scenes) {
  // These come before the images, so in a clash with an image the message names the file output
  // first.
  std::vector<RunFile> outputs = FileOutputs(files);
  if (!files.images.has_directory) return outputs;
  for (size_t i = 0; i < scenes.size(); ++i) {
    // An entry that failed adds no images of its own, though its scene may still add a left image
    // below.
    if (scenes[i].failure.empty()) AddSceneImages(files, scenes[i], &outputs);
    // The entries of a scene are next to each other; a scene of exactly
    // two methods gets the comparison.
    const bool is_first = i == 0 || scenes[i - 1].name != scenes[i].name;
    // For entries A, A, B the test holds at index 0. For A, A, A, B it fails at index 0 and holds
    // at index 1, where is_first is false, so three methods give no comparison.
    const bool is_pair =
        i + 1 < scenes.size() && scenes[i + 1].name == scenes[i].name &&
        (i + 2 == scenes.size() || scenes[i + 2].name != scenes[i].name);
    // The scene's first entry speaks for it, as the image is the same on each line of a scene;
    // this holds even if that entry failed.
    if (files.images.has_left_images && is_first &&
        !scenes[i].image_path.empty()) {
      AddSceneFolderImage(files, scenes[i], kLeftImageFileName, &outputs);
    }
    // is_pair must be tested before scenes[i + 1] is read, since it ensures that this entry
    // exists. Both methods must be free of failures.
    if (files.images.has_comparison_images && is_first && is_pair &&
        scenes[i].failure.empty() && scenes[i + 1].failure.empty()) {
      AddSceneFolderImage(files, scenes[i], kComparisonFileName, &outputs);
    }
  }
  return outputs;
}

std::string Capitalized(std::string text) {
  // Moves an ASCII letter to upper case without using the locale: 't' (116) less 32 is 'T' (84).
  // Other first characters and an empty text stay as they are.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] -= 'a' - 'A';
  return text;
}

// The first output that leads where no output may go (see
// FindOutputPlace); the images go where their folder leads.
bool FindOutputInSystemPlace(const BatchFiles& files, std::string* message) {
  // Goes through the named files first, then the images' folder, which is tested once for the
  // whole run and just for leading into the system.
  for (const RunFile& output : FileOutputs(files)) {
    const OutputPlace place = FindOutputPlace(output.path, OutputKind::kFile);
    if (place == OutputPlace::kSystemFolder) {
      *message =
          Capitalized(output.role) +
          " would be written into a folder of the system: " + output.path;
      return true;
    }
    if (place == OutputPlace::kNotRegular) {
      *message = Capitalized(output.role) +
                 " would replace what is no regular file: " + output.path;
      return true;
    }
  }
  if (files.images.has_directory &&
      FindOutputPlace(files.images.directory, OutputKind::kFolder) ==
          OutputPlace::kSystemFolder) {
    *message = "The images would be written into a folder of the system: " +
               files.images.directory;
    return true;
  }
  return false;
}

}  // namespace

// On true, `message` describes the first conflict found; on false it is left untouched.
bool FindOutputConflict(const BatchFiles& files,
                        const std::vector<BatchScene>& scenes,
                        std::string* message) {
  if (FindOutputInSystemPlace(files, message)) return true;
  const std::vector<RunFile> outputs = Outputs(files, scenes);
  // Without outputs nothing can be replaced, so the inputs are not looked up.
  if (outputs.empty()) return false;
  const std::vector<RunFile> inputs = Inputs(files, scenes);
  // The maps point into `inputs` and `outputs`, so neither vector may change while they are in
  // use.
  std::map<PathPlace, const RunFile*> inputs_by_place;
  std::map<FileIdentity, const RunFile*> inputs_by_file;
  for (const RunFile& input : inputs) {
    if (input.identity.has_place) {
      // Inputs may share a place, such as one ground truth used by several methods. The insert
      // keeps the first, and that is the one a message names.
      inputs_by_place.insert({input.identity.place, &input});
    }
    if (input.identity.has_file) {
      inputs_by_file.insert({input.identity.file, &input});
    }
  }
  std::map<PathPlace, const RunFile*> outputs_by_place;
  for (const RunFile& output : outputs) {
    const PathIdentity& identity = output.identity;
    const RunFile* input = nullptr;
    // The place is tried first, and it also works for an output that does not exist yet. The file
    // is tried next, because one existing file can be reached at two different places.
    if (identity.has_place && inputs_by_place.count(identity.place)) {
      input = inputs_by_place[identity.place];
    } else if (identity.has_file && inputs_by_file.count(identity.file)) {
      input = inputs_by_file[identity.file];
    }
    if (input) {
      *message = Capitalized(output.role) + " would replace " + input->role +
                 ": " + output.path + " is " + input->path;
      return true;
    }
    // Outputs are compared with each other by place, so one without a place is done after the
    // check against the inputs.
    if (!identity.has_place) continue;
    // A failed insert hands back the earlier output at this place. With out.txt given for both
    // JSON and CSV, the message reads "The JSON file and the CSV file are one file: out.txt and
    // out.txt".
    const auto earlier = outputs_by_place.insert({identity.place, &output});
    if (!earlier.second) {
      const RunFile& first = *earlier.first->second;
      *message = Capitalized(first.role) + " and " + output.role +
                 " are one file: " + first.path + " and " + output.path;
      return true;
    }
  }
  return false;
}
