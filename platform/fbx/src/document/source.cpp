/*
 * Holds the bytes of a file or buffer read-only behind a shared pointer, in one of three ways:
 * mapped from a file, copied, or borrowed. The kind chosen at creation decides what the destructor
 * releases, so only a mapping is unmapped.
 */
#include "fbx/document/source.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fbx::doc {

namespace {

// Closes the descriptor on every path out of map(); the mapping outlives it.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads errno, so call it straight after the failing call; in map() the error is built before the
// descriptor's destructor can change errno.
Error ioError(const std::filesystem::path &path, const char *what)
{
    return Error{ErrorCode::Io, std::string(what) + " '" + path.string() + "': " + std::strerror(errno)};
}

} // namespace

Result<std::shared_ptr<const Source>> Source::map(const std::filesystem::path &path)
{
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return ioError(path, "cannot open");
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return ioError(path, "cannot stat");
    if (!S_ISREG(info.st_mode))
        return Error{ErrorCode::Io, "not a regular file '" + path.string() + "'"};
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) // mmap refuses empty lengths; an empty source needs no mapping
        return std::shared_ptr<const Source>(new Source(Kind::Owned, nullptr, 0));
    void *data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (data == MAP_FAILED)
        return ioError(path, "cannot map");
    ::madvise(data, size, MADV_SEQUENTIAL);
    return std::shared_ptr<const Source>(new Source(Kind::Mapped, static_cast<const std::byte *>(data), size));
}

std::shared_ptr<const Source> Source::copy(std::span<const std::byte> bytes)
{
    auto *source = new Source(Kind::Owned, nullptr, bytes.size());
    source->owned_.assign(bytes.begin(), bytes.end());
    // Set only after assign, which allocates the storage it points to.
    source->data_ = source->owned_.data();
    return std::shared_ptr<const Source>(source);
}

std::shared_ptr<const Source> Source::borrow(std::span<const std::byte> bytes)
{
    // Nothing is copied: the caller's bytes must outlive the returned source.
    return std::shared_ptr<const Source>(new Source(Kind::Borrowed, bytes.data(), bytes.size()));
}

Source::~Source()
{
    // Owned bytes are released with owned_, and borrowed ones stay with the caller.
    if (kind_ == Kind::Mapped)
        ::munmap(const_cast<std::byte *>(data_), size_);
}

} // namespace fbx::doc
