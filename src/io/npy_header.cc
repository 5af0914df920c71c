/*
 * Parses the Python dict literal of a NumPy header by recursive descent and decides whether it
 * describes a 2-D float map. The Parse functions share one Cursor that only moves forward, so a
 * failed step ends the whole parse instead of trying another reading. ParseFields first collects
 * the entries in a HeaderFields; only then does ParseNpyHeader judge the type and after it the
 * number of dimensions. A syntax error is therefore reported before an unsuitable type, and that
 * before a wrong shape.
 */
#include "io/npy_header.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kBadSyntax[] = "Cannot parse the NumPy header.";
constexpr char kBadKeys[] =
    "The NumPy header does not hold exactly the keys 'descr', "
    "'fortran_order' and 'shape'.";
constexpr char kBadDescr[] = "The NumPy header's 'descr' is not a string.";
constexpr char kBadOrder[] =
    "The NumPy header's 'fortran_order' is not True or False.";
constexpr char kBadShape[] =
    "The NumPy header's 'shape' is not a tuple of whole numbers.";
constexpr char kRecords[] =
    "The NumPy array holds records (a structured dtype); a float16, float32 "
    "or float64 map is needed.";

// ParseWholeNumber applies this cap after every digit, so its next step computes at most 2^32 * 10
// + 9, which a uint64_t holds easily; no run of digits can overflow.
constexpr uint64_t kSaturatedNumber = uint64_t{1} << 32;

// The unread text from `at` up to, not including, `end`. It points into the caller's string, which
// must outlive it and stay unchanged.
struct Cursor {
  const char* at;
  const char* end;
};

void SkipBlanks(Cursor* c) {
  while (c->at < c->end && (*c->at == ' ' || *c->at == '\t' || *c->at == '\n' ||
                            *c->at == '\r')) {
    ++c->at;
  }
}

// Moves past blanks even when the answer is false, but leaves the character itself for the next
// step. At the end of the text the answer is false.
bool IsNext(Cursor* c, char expected) {
  SkipBlanks(c);
  return c->at < c->end && *c->at == expected;
}

bool Take(Cursor* c, char expected) {
  if (!IsNext(c, expected)) return false;
  ++c->at;
  return true;
}

// A Python string literal without escapes, which none of the keys and
// values of a map's header need.
bool ParseString(Cursor* c, std::string* value) {
  SkipBlanks(c);
  if (c->at == c->end || (*c->at != '\'' && *c->at != '"')) return false;
  // The literal ends at the same kind of quote that opened it, so the other kind may stand inside.
  const char quote = *c->at++;
  const char* start = c->at;
  while (c->at < c->end && *c->at != quote) {
    if (*c->at == '\\' || *c->at == '\n') return false;
    ++c->at;
  }
  // The text ran out before the closing quote.
  if (c->at == c->end) return false;
  value->assign(start, c->at);
  ++c->at;
  return true;
}

bool ParseBoolean(Cursor* c, bool* value) {
  SkipBlanks(c);
  for (const bool candidate : {true, false}) {
    const std::string word = candidate ? "True" : "False";
    // The length is compared first because std::equal would otherwise read past the end of the
    // text. Only the word's own letters are matched: "Truex" leaves the "x", which ParseFields
    // then refuses as bad syntax.
    if (static_cast<size_t>(c->end - c->at) >= word.size() &&
        std::equal(word.begin(), word.end(), c->at)) {
      c->at += word.size();
      *value = candidate;
      return true;
    }
  }
  return false;
}

// Decimal digits, saturating just above the 32-bit range, which is enough
// to refuse the number. An "L" after them is Python 2's long, which old
// NumPy versions wrote.
bool ParseWholeNumber(Cursor* c, uint64_t* value) {
  SkipBlanks(c);
  if (c->at == c->end || *c->at < '0' || *c->at > '9') return false;
  uint64_t number = 0;
  for (; c->at < c->end && *c->at >= '0' && *c->at <= '9'; ++c->at) {
    number = std::min(number * 10 + static_cast<uint64_t>(*c->at - '0'),
                      kSaturatedNumber);
  }
  if (c->at < c->end && *c->at == 'L') ++c->at;
  *value = number;
  return true;
}

// "(" numbers separated by commas, a comma after the last allowed, ")".
bool ParseTuple(Cursor* c, std::vector<uint64_t>* numbers) {
  if (!Take(c, '(')) return false;
  // "(480, 640)" gives 480 and 640, "(5,)" gives one number and "()" none. The ")" is looked for
  // before each number, which is what allows a comma after the last one.
  while (!IsNext(c, ')')) {
    uint64_t number = 0;
    if (!ParseWholeNumber(c, &number)) return false;
    numbers->push_back(number);
    if (!Take(c, ',')) break;
  }
  return Take(c, ')');
}

// The NumPy name of a type code and size ("i", 4 -> "int32"), or empty.
std::string TypeName(char kind, const std::string& size) {
  struct Name {
    char kind;
    const char* size;
    const char* name;
  };
  static const Name kNames[] = {
      {'f', "2", "float16"},     {'f', "4", "float32"},
      {'f', "8", "float64"},     {'f', "16", "float128"},
      {'f', "12", "float96"},    {'i', "1", "int8"},
      {'i', "2", "int16"},       {'i', "4", "int32"},
      {'i', "8", "int64"},       {'u', "1", "uint8"},
      {'u', "2", "uint16"},      {'u', "4", "uint32"},
      {'u', "8", "uint64"},      {'b', "1", "bool"},
      {'c', "8", "complex64"},   {'c', "16", "complex128"},
      {'c', "32", "complex256"},
  };
  for (const Name& entry : kNames) {
    if (entry.kind == kind && size == entry.size) return entry.name;
  }
  // The size plays no part for these kinds, so "U3" and "U10" are both a "unicode string".
  switch (kind) {
    case 'U':
      return "unicode string";
    case 'S':
      return "byte string";
    case 'O':
      return "Python object";
    case 'M':
      return "datetime";
    case 'm':
      return "timedelta";
    case 'V':
      return "raw byte";
  }
  return "";
}

// The descr as a message may show it: short printable ASCII only, since it
// comes from the file.
std::string Shown(const std::string& descr) {
  if (descr.size() > 16) return "";
  for (const char c : descr) {
    // A byte above 0x7F is refused whether char is signed or not: it is either negative or greater
    // than 0x7E.
    if (c < 0x20 || c > 0x7E) return "";
  }
  return " ('" + descr + "')";
}

// Splits the descr into an order mark, a kind letter and a size, so ">f4" becomes '>', 'f' and
// "4". Only the float sizes 2, 4 and 8 fill `header`; for the rest the parts serve to name the
// type in the reason.
bool ParseDescr(const std::string& descr, NpyHeader* header,
                std::string* error) {
  const bool has_order =
      !descr.empty() && std::string("<>|=").find(descr[0]) != std::string::npos;
  const std::string code = has_order ? descr.substr(1) : descr;
  const char kind = code.empty() ? '\0' : code[0];
  const std::string size = code.empty() ? "" : code.substr(1);
  if (kind == 'f' && (size == "2" || size == "4" || size == "8")) {
    // '|' and '=' are taken off as marks but do not say which byte comes first, so "=f4" is
    // refused just as "f4" is.
    if (!has_order || (descr[0] != '<' && descr[0] != '>')) {
      *error = "The NumPy array's type" + Shown(descr) +
               " gives no byte order; '<' or '>' is needed.";
      return false;
    }
    header->is_big_endian = descr[0] == '>';
    header->value_type = size == "2"   ? NpyValueType::kFloat16
                         : size == "4" ? NpyValueType::kFloat32
                                       : NpyValueType::kFloat64;
    return true;
  }
  const std::string name = TypeName(kind, size);
  *error = "The NumPy array holds " +
           (name.empty() ? std::string("values of another type")
                         : name + " values") +
           Shown(descr) + "; a float16, float32 or float64 map is needed.";
  return false;
}

// The flags tell a key that was absent from one whose value is empty, such as the shape "()".
struct HeaderFields {
  bool has_descr = false;
  bool has_order = false;
  bool has_shape = false;
  std::string descr;
  bool is_fortran_order = false;
  std::vector<uint64_t> shape;
};

// One "key: value" entry; each key once.
bool ParseEntry(Cursor* c, HeaderFields* fields, std::string* error) {
  std::string key;
  if (!ParseString(c, &key) || !Take(c, ':')) {
    *error = kBadSyntax;
    return false;
  }
  bool is_parsed = false;
  bool* seen = nullptr;
  if (key == "descr") {
    seen = &fields->has_descr;
    // A structured dtype is written as a list. Catching its bracket here gives a more telling
    // reason than kBadDescr, which ParseString's failure would lead to.
    if (IsNext(c, '[')) {
      *error = kRecords;
      return false;
    }
    is_parsed = ParseString(c, &fields->descr);
    if (!is_parsed) *error = kBadDescr;
  } else if (key == "fortran_order") {
    seen = &fields->has_order;
    is_parsed = ParseBoolean(c, &fields->is_fortran_order);
    if (!is_parsed) *error = kBadOrder;
  } else if (key == "shape") {
    seen = &fields->has_shape;
    is_parsed = ParseTuple(c, &fields->shape);
    if (!is_parsed) *error = kBadShape;
  } else {
    *error = kBadKeys;
    return false;
  }
  if (!is_parsed) return false;
  // A repeated key is noticed only after its value was parsed, when `fields` already holds the
  // second value (a second shape is appended to the first). The failure returned here keeps that
  // from being used.
  if (*seen) {
    *error = kBadKeys;
    return false;
  }
  *seen = true;
  return true;
}

bool ParseFields(const std::string& text, HeaderFields* fields,
                 std::string* error) {
  Cursor c{text.data(), text.data() + text.size()};
  if (!Take(&c, '{')) {
    *error = kBadSyntax;
    return false;
  }
  // An empty dict skips the loop and fails at the key check below with kBadKeys, not kBadSyntax.
  while (!IsNext(&c, '}')) {
    if (!ParseEntry(&c, fields, error)) return false;
    if (!Take(&c, ',')) break;
  }
  if (!Take(&c, '}')) {
    *error = kBadSyntax;
    return false;
  }
  SkipBlanks(&c);
  // Only the blanks and line ends that pad the header may follow the closing brace.
  if (c.at != c.end) {
    *error = kBadSyntax;
    return false;
  }
  if (!fields->has_descr || !fields->has_order || !fields->has_shape) {
    *error = kBadKeys;
    return false;
  }
  return true;
}

}  // namespace

size_t NpyValueSize(NpyValueType type) {
  switch (type) {
    case NpyValueType::kFloat16:
      return 2;
    case NpyValueType::kFloat32:
      return 4;
    case NpyValueType::kFloat64:
      return 8;
  }
  // Reached only by a value that is none of the enumerators.
  return 4;
}

bool ParseNpyHeader(const std::string& text, NpyHeader* header,
                    std::string* error) {
  HeaderFields fields;
  if (!ParseFields(text, &fields, error)) return false;
  // Fills in the value type and byte order before the shape is checked, so a header refused for
  // its dimensions is already partly written.
  if (!ParseDescr(fields.descr, header, error)) return false;
  // A scalar's shape "()" is reported as 0 dimensions.
  if (fields.shape.size() != 2) {
    const size_t count = fields.shape.size();
    *error = "The NumPy array has " + std::to_string(count) +
             (count == 1 ? " dimension" : " dimensions") +
             "; a 2-D map is needed.";
    return false;
  }
  header->is_fortran_order = fields.is_fortran_order;
  header->shape[0] = fields.shape[0];
  header->shape[1] = fields.shape[1];
  return true;
}
