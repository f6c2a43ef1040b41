// Errors and warnings of the document layer, and the small result types that carry them.
//
//   fbx::doc::Result<std::string> bytes = fbx::doc::writeDocument(doc, options);
//   if (!bytes) log(bytes.error().text());          // "offset 1234 (Objects/Geometry): ..."
//
// An error stops an operation; warnings are collected in a list the caller gets back. Both say
// where: a byte offset into the source (kNoOffset for trees built in memory) and/or a record path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fbx::doc {

inline constexpr std::uint64_t kNoOffset = ~std::uint64_t{0};

enum class ErrorCode : std::uint8_t {
    None = 0,
    Io,            // the file could not be opened or mapped
    Truncated,     // the data ends inside a structure
    Malformed,     // the structure is inconsistent (bad offsets, unknown type code, bad syntax)
    Unsupported,   // a valid file this reader does not handle (version)
    LimitExceeded, // a cap on depth, count or size was hit
    Corrupt,       // a compressed array does not inflate to its stated size
    WrongType,     // a value is not of the type asked for
    Missing,       // a value or record that was asked for is absent
};

struct Diagnostic {
    Diagnostic() = default;
    Diagnostic(ErrorCode code_, std::string message_, std::uint64_t offset_ = kNoOffset, std::string path_ = {})
        : code(code_), message(std::move(message_)), offset(offset_), path(std::move(path_))
    {
    }

    ErrorCode code = ErrorCode::None;
    std::string message;
    std::uint64_t offset = kNoOffset;
    std::string path; // record path such as "Objects/Geometry/Vertices"; empty when unknown

    // "offset 1234 (Objects/Geometry): message", leaving out the parts that are unknown.
    std::string text() const;
};

using Error = Diagnostic;
using Warning = Diagnostic;
using Warnings = std::vector<Warning>;

// A value or an error.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() { return std::get<0>(state_); }
    const T &value() const { return std::get<0>(state_); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// Success, or an error.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *error_; }

private:
    std::optional<Error> error_;
};

} // namespace fbx::doc
