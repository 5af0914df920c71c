/*
 * Builds Python objects from a JSON value by recursion: a container converts each of its children
 * in turn, and keys and string values both go through ToText. The caller must hold the GIL.
 */
#include "python/json_objects.h"

#include <string>

namespace py = pybind11;

namespace {

py::str ToText(const std::string& text) {
  PyObject* decoded = PyUnicode_DecodeUTF8(
      text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  // Stray bytes are replaced and do not fail, so null means another Python error, such as no
  // memory.
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

}  // namespace

py::object ToPythonObject(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return py::none();
    case Type::boolean:
      return py::bool_(value.get<bool>());
    case Type::number_integer:
      return py::int_(value.get<int64_t>());
    // Kept apart from the signed case because 18446744073709551615, for example, does not fit
    // int64_t.
    case Type::number_unsigned:
      return py::int_(value.get<uint64_t>());
    case Type::number_float:
      return py::float_(value.get<double>());
    case Type::string:
      return ToText(value.get_ref<const std::string&>());
    case Type::array: {
      py::list list;
      for (const nlohmann::json& item : value)
        list.append(ToPythonObject(item));
      return list;
    }
    case Type::object: {
      py::dict dict;
      for (const auto& item : value.items()) {
        dict[ToText(item.key())] = ToPythonObject(item.value());
      }
      return dict;
    }
    default:
      // The run's document holds no binary value, nor anything discarded.
      return py::none();
  }
}
