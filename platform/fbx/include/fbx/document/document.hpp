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
// A document read from a file holds the file's bytes alive for the views in its tree, and keeps
// its records in an arena of its own, freed in a few blocks with the document.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fbx/document/record.hpp"
#include "fbx/document/source.hpp"

namespace fbx::doc {

enum class Encoding : std::uint8_t { Binary = 0, Ascii = 1 };

class Document {
public:
    Document() : tree_(std::make_unique<Tree>()) {}
    Document(std::uint32_t version, Encoding encoding)
        : version_(version), encoding_(encoding), tree_(std::make_unique<Tree>())
    {
    }
    // A copy keeps its records on the heap and shares the source its views point into.
    Document(const Document &other)
        : version_(other.version_), encoding_(other.encoding_), tree_(std::make_unique<Tree>(other.root())),
          source_(other.source_)
    {
    }
    Document &operator=(const Document &other)
    {
        if (this != &other)
            *this = Document(other);
        return *this;
    }
    Document(Document &&) noexcept = default;
    Document &operator=(Document &&) noexcept = default;

    // A document whose records take their lists from an arena of its own (readers), its first
    // block sized for a source of `sourceBytes`; the arena grows by larger blocks from there.
    static Document withArena(std::uint32_t version, Encoding encoding, std::size_t sourceBytes)
    {
        const std::size_t firstBlock = std::clamp<std::size_t>(sourceBytes, std::size_t{1} << 12, std::size_t{1} << 20);
        return Document(version, encoding, std::make_unique<Tree>(firstBlock));
    }

    std::uint32_t version() const { return version_; } // 7400 for FBX 7.4
    void setVersion(std::uint32_t version) { version_ = version; }
    Encoding encoding() const { return encoding_; }
    void setEncoding(Encoding encoding) { encoding_ = encoding; }

    // The tree handed out for change may come to own heap memory, so its teardown visits it again.
    Record &root()
    {
        tree_->heapFree = false;
        return tree_->root;
    }
    const Record &root() const { return tree_->root; }
    // First top-level section of that name ("Objects", "Connections"...), or null.
    const Record *section(std::string_view name) const { return root().child(name); }
    Record *section(std::string_view name) { return root().child(name); }

    // Readers: every list of the tree lies in its arena and every name and value views the source
    // or holds its bytes inline, so the teardown frees the arena's blocks without visiting a record.
    void setHeapFree()
    {
        const Record &root = tree_->root;
        tree_->heapFree = root.children().get_allocator().arena() == &tree_->arena &&
                          root.values().get_allocator().arena() == &tree_->arena;
    }

    const std::shared_ptr<const Source> &source() const { return source_; }
    void keepSource(std::shared_ptr<const Source> source) { source_ = std::move(source); }

private:
    // The arena and the root live together off the document, so a moved document keeps both and
    // the arena outlives every record in it.
    struct Tree {
        Tree() : root() {}
        explicit Tree(std::size_t firstBlock) : arena(firstBlock), root(Record::Allocator(&arena)) {}
        explicit Tree(const Record &copy) : root(copy) {}
        Tree(const Tree &) = delete;
        Tree &operator=(const Tree &) = delete;
        ~Tree()
        {
            if (!heapFree)
                root.~Record();
        }
        RecordArena arena{0};
        union {
            Record root; // ended by hand, or with the arena when heap-free
        };
        bool heapFree = false;
    };

    Document(std::uint32_t version, Encoding encoding, std::unique_ptr<Tree> tree)
        : version_(version), encoding_(encoding), tree_(std::move(tree))
    {
    }

    std::uint32_t version_ = 7400;
    Encoding encoding_ = Encoding::Binary;
    std::unique_ptr<Tree> tree_;
    std::shared_ptr<const Source> source_;
};

} // namespace fbx::doc
