#ifndef BATCH_NUMBER_TEXT_H_
#define BATCH_NUMBER_TEXT_H_

#include <string>

// The shortest text that reads back to the same double (std::to_chars):
// "0.25", "1e-07"; infinity is "inf" or "-inf", NaN "nan".
std::string ShortestText(double value);

#endif  // BATCH_NUMBER_TEXT_H_
