// A whole FBX file as a record tree, with its version and encoding.
//
//   auto read = fbx::doc::readDocumentFile("scene.fbx");
//   if (!read.document) fail(read.error->text());
//   const fbx::doc::Document &doc = *read.document;
//   doc.version();                          // 7400
//   const Record *objects = doc.section("Objects");
//
//   fbx::doc::Document out(7300, Encoding::Binary);   // building for a writer
//   out.root().add("FBXHeaderExtension") ...
//
// A document read from a file holds the file's bytes alive for the views in its tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "fbx/document/record.hpp"
#include "fbx/document/source.hpp"

namespace fbx::doc {

enum class Encoding : std::uint8_t { Binary = 0, Ascii = 1 };

class Document {
public:
    Document() = default;
    Document(std::uint32_t version, Encoding encoding) : version_(version), encoding_(encoding) {}

    std::uint32_t version() const { return version_; } // 7400 for FBX 7.4
    void setVersion(std::uint32_t version) { version_ = version; }
    Encoding encoding() const { return encoding_; }
    void setEncoding(Encoding encoding) { encoding_ = encoding; }

    Record &root() { return root_; }
    const Record &root() const { return root_; }
    // First top-level section of that name ("Objects", "Connections"...), or null.
    const Record *section(std::string_view name) const { return root_.child(name); }
    Record *section(std::string_view name) { return root_.child(name); }

    const std::shared_ptr<const Source> &source() const { return source_; }
    void keepSource(std::shared_ptr<const Source> source) { source_ = std::move(source); }

private:
    std::uint32_t version_ = 7400;
    Encoding encoding_ = Encoding::Binary;
    Record root_;
    std::shared_ptr<const Source> source_;
};

} // namespace fbx::doc
