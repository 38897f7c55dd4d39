#include "fileio/AtomicSave.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Reasons.h"

namespace {

// A file being replaced: its target, the written temporary file, and a second
// name of the previous file kept until every rename has worked.
struct Pending
{
    std::string target;
    std::string temporary;
    std::string backup;
    bool existed = false;
    bool replaced = false;
    // Holds the temporary file's lock until the save ends, so that another
    // save of the same file never takes it for a stale one.
    int lock = -1;
};

// Temporary files are named target + kTemporaryInfix + six characters of
// mkstemp; previous versions target + kPreviousInfix + a number. Both names
// are the editor's own, which is what lets a later save remove them.
const char kTemporaryInfix[] = ".save-";
const char kPreviousInfix[] = ".previous";
const std::size_t kTemporaryTail = 6;

bool allOf(const std::string& text, std::size_t from, int (*test)(int))
{
    if (from >= text.size())
        return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (!test(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A temporary file no save holds any more: a save killed before its rename
// left it. The lock test runs on the open file, so a live save's file is kept.
bool staleTemporary(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return stale;
}

// Removes what killed saves of target left beside it: temporary files and
// previous versions kept for a rollback that never came.
void removeLeftovers(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string temporary = base + kTemporaryInfix;
    const std::string previous = base + kPreviousInfix;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = (slash == std::string::npos ? std::string() : folder) + name;
        if (name.size() == temporary.size() + kTemporaryTail && name.compare(0, temporary.size(), temporary) == 0
            && allOf(name, temporary.size(), [](int c) { return std::isalnum(c); })) {
            if (staleTemporary(path))
                unlink(path.c_str());
        } else if (name.compare(0, previous.size(), previous) == 0 && allOf(name, previous.size(), [](int c) { return std::isdigit(c); })) {
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                unlink(path.c_str());
        }
    }
    closedir(dir);
}

// Writes through a symbolic link to its target, as an in-place write would. A
// link that cannot be resolved comes back as it is, for replaceable() to refuse.
std::string resolvedTarget(const std::string& path)
{
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return target;
}

// Says why without the file's name: the caller names the file once.
std::string reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Only a regular file or a name not taken yet is replaced: a rename over a
// folder fails, and one over a device node, FIFO or socket (a link to the null
// device, say) would put a file in place of what every other program reaches
// through that name. A link that loops or leads nowhere is refused too: the
// rename would replace the link itself and never write where it leads.
bool replaceable(const std::string& target, std::string* error)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        if (errno == ELOOP) {
            *error = "it is a symbolic link that loops";
            return false;
        }
        if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            *error = "it is a symbolic link to nothing";
            return false;
        }
        return true;
    }
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISDIR(st.st_mode))
        *error = "a folder is in its place";
    else if (S_ISFIFO(st.st_mode))
        *error = "it is a FIFO, not a file";
    else if (S_ISSOCK(st.st_mode))
        *error = "it is a socket, not a file";
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        *error = "it is a device, not a file";
    else
        *error = "it is not a regular file";
    return false;
}

// The new file keeps the previous file's permissions, or gets the usual ones.
mode_t modeFor(const std::string& target, bool* existed)
{
    struct stat st;
    *existed = stat(target.c_str(), &st) == 0;
    if (*existed)
        return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeTemporary(Pending& file, const AtomicSave::Writer& writer, std::string* error)
{
    const mode_t mode = modeFor(file.target, &file.existed);
    // A file the user made read-only stays as it is, as an in-place write would.
    if (file.existed && access(file.target.c_str(), W_OK) != 0) {
        *error = reason("it cannot be written");
        return false;
    }
    std::string tmp = file.target + kTemporaryInfix + std::string(kTemporaryTail, 'X');
    const int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        *error = reason("no file can be made beside it");
        return false;
    }
    file.temporary = tmp;
    file.lock = dup(fd);
    if (file.lock >= 0)
        flock(file.lock, LOCK_EX);
    fchmod(fd, mode);
    std::FILE* out = fdopen(fd, "w");
    if (!out) {
        *error = reason("it cannot be written");
        close(fd);
        return false;
    }
    bool ok = writer(out);
    ok = ok && std::fflush(out) == 0 && !std::ferror(out);
    ok = ok && fsync(fileno(out)) == 0;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok)
        *error = reason("it cannot be written");
    return ok;
}

// A second name for the previous file, so that it can come back if a later
// rename of the group fails.
bool keepPrevious(Pending& file, std::string* error)
{
    if (!file.existed)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = file.target + kPreviousInfix + std::to_string(attempt);
        if (link(file.target.c_str(), name.c_str()) == 0) {
            file.backup = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    *error = reason("its previous version cannot be kept");
    return false;
}

} // namespace

void AtomicSave::add(const std::string& path, Writer writer)
{
    m_entries.push_back({path, std::move(writer)});
}

void AtomicSave::add(const std::string& path, const std::string& content)
{
    add(path, [content](std::FILE* out) {
        return std::fwrite(content.data(), 1, content.size(), out) == content.size();
    });
}

bool AtomicSave::commit()
{
    m_error.clear();
    m_failedPath.clear();
    std::vector<Pending> files(m_entries.size());
    bool ok = true;
    for (size_t i = 0; ok && i < m_entries.size(); ++i) {
        if (m_entries[i].path.empty()) {
            m_error = kNoFileName;
            ok = false;
            break;
        }
        files[i].target = resolvedTarget(m_entries[i].path);
        ok = replaceable(files[i].target, &m_error);
        if (!ok) {
            m_failedPath = m_entries[i].path;
            break;
        }
        removeLeftovers(files[i].target);
        ok = writeTemporary(files[i], m_entries[i].writer, &m_error);
        if (!ok)
            m_failedPath = m_entries[i].path;
    }
    // With several files, each previous one keeps a second name until all are replaced.
    for (size_t i = 0; ok && files.size() > 1 && i < files.size(); ++i) {
        ok = keepPrevious(files[i], &m_error);
        if (!ok)
            m_failedPath = m_entries[i].path;
    }
    for (size_t i = 0; ok && i < files.size(); ++i) {
        files[i].replaced = std::rename(files[i].temporary.c_str(), files[i].target.c_str()) == 0;
        if (!files[i].replaced) {
            m_error = reason("it cannot be replaced");
            m_failedPath = m_entries[i].path;
            ok = false;
        }
    }
    for (Pending& file : files) {
        if (!ok && file.replaced) {
            // Put back what was there before the group started.
            if (file.existed)
                std::rename(file.backup.c_str(), file.target.c_str());
            else
                unlink(file.target.c_str());
        }
        if (!file.replaced && !file.temporary.empty())
            unlink(file.temporary.c_str());
        if (!file.backup.empty())
            unlink(file.backup.c_str());
        if (file.lock >= 0)
            close(file.lock);
    }
    m_entries.clear();
    return ok;
}
