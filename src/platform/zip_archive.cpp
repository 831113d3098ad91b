/*
 * Builds a ZIP in memory with libzip. add() collects members in a list, with a hash from name to
 * list position; encode() opens an archive over a growable buffer source, adds each member, closes
 * the archive, which is when the data is compressed and written, and copies the buffer out. Errors
 * from libzip surface as std::runtime_error, and encode() discards the open archive before one
 * leaves it.
 */
#include "platform/zip_archive.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <zip.h>

namespace {

// Regular file, rw-r--r--, in the upper half of the external attributes as UNIX zip tools write it.
constexpr zip_uint32_t kRegularFile0644 = (0100000u | 0644u) << 16;
// zlib's default level ("normal" deflate to zip tools); libzip's own default is the slowest level.
constexpr zip_uint32_t kDeflateLevel = 6;

[[noreturn]] void fail(const char *what, const char *detail)
{
    throw std::runtime_error(std::string(what) + ": " + (detail ? detail : "unknown error"));
}

struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

void addMember(zip_t *archive, const ZipArchive::Member &member, time_t modified)
{
    // The bytes stay owned by the member, which outlives zip_close below.
    zip_source_t *data = zip_source_buffer(archive, member.bytes.constData(), zip_uint64_t(member.bytes.size()), 0);
    if (!data)
        fail("zip member", zip_strerror(archive));
    // A named variable keeps the UTF-8 bytes alive for the zip_file_add() call.
    const QByteArray name = member.name.toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it is
        // still ours to free.
        zip_source_free(data);
        fail("zip member", zip_strerror(archive));
    }
    const auto at = zip_uint64_t(index);
    // The mode is 0100644 octal, 0x81A4, so the attribute value is 0x81A40000.
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, kDeflateLevel) < 0
        || zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kRegularFile0644) < 0
        || zip_file_set_mtime(archive, at, modified, 0) < 0)
        fail("zip member", zip_strerror(archive));
}

QByteArray readAll(zip_source_t *source)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail("zip archive", zip_error_strerror(zip_source_error(source)));
    // Left uninitialized because the read must fill all of it: a count other than stat.size throws
    // below.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    if (zip_source_open(source) < 0)
        fail("zip archive", zip_error_strerror(zip_source_error(source)));
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (read < 0 || zip_uint64_t(read) != stat.size)
        fail("zip archive", zip_error_strerror(zip_source_error(source)));
    return bytes;
}

} // namespace

void ZipArchive::add(const QString &name, const QByteArray &bytes)
{
    const auto found = _index.constFind(name);
    if (found != _index.cend()) {
        // Adding a, b, then a again changes position 0 and leaves b at 1, so the stored positions
        // stay right.
        _members[*found].bytes = bytes;
        return;
    }
    // The size before the append is the new member's position.
    _index.insert(name, _members.size());
    _members.append(Member { name, bytes });
}

QByteArray ZipArchive::encode(const QDateTime &modified) const
{
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail("zip archive", zip_error_strerror(&error));
    // On success the archive takes over one reference to the source; on failure SourcePtr still
    // holds the only one and frees it.
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        fail("zip archive", zip_error_strerror(&error));
    zip_source_keep(buffer.get()); // zip_close must leave the written bytes for us to read

    const time_t stamp = time_t(modified.toSecsSinceEpoch());
    try {
        for (const Member &member : _members)
            addMember(archive, member, stamp);
    } catch (...) {
        // Drops the unfinished archive and its reference to the buffer; SourcePtr releases the one
        // kept above.
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) < 0) {
        // A failed zip_close() leaves the archive open, and its message belongs to the archive, so
        // the text is copied before the discard.
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        fail("zip archive", message.c_str());
    }
    return readAll(buffer.get());
}
