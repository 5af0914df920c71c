/*
 * Joins roles, paths, sizes and reasons into one-line texts without a newline at the end, leaving
 * out a part in parentheses when its reason is empty or its sizes are null.
 */
#include "scene/scene_messages.h"

std::string UnreadableFileMessage(const std::string& role,
                                  const std::string& path,
                                  const std::string& reason) {
  std::string text = "Cannot open or parse the " + role + " file: " + path;
  if (!reason.empty()) text += " (Error: " + reason + ")";
  return text;
}

std::string SizeMismatchMessage(const std::string& role,
                                const MismatchedSizes* sizes) {
  // The added words keep text[0] valid even for an empty role.
  std::string text = role + " size ";
  // The roles are the project's own ASCII words, so no locale is needed.
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = text[0] - 'a' + 'A';
  // The text already ends in a space, so the size brings only the one after it, and without sizes
  // the spacing still comes out right.
  if (sizes) text += SizeText(sizes->width, sizes->height) + " ";
  text += "does not fit the ground truth image size";
  if (sizes) text += " " + SizeText(sizes->truth_width, sizes->truth_height);
  return text + ".";
}

std::string SizeText(int64_t width, int64_t height) {
  return "(" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

std::string DirectoryFailureMessage(const std::string& directory) {
  return "Cannot create the visualization directory: " + directory;
}

std::string ImageWriteFailureMessage(const std::string& path) {
  return "Cannot write the visualization image: " + path;
}
