#ifndef ATOMICSAVE_H
#define ATOMICSAVE_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Saves one or more files as one step: every file is written in full to a
// temporary file beside its target first, and only when all of them are
// written are they renamed over their targets. A failure on the way leaves
// every target as it was, so a level and its physics file never disagree and
// a failed write never destroys what the user saved. Every file the editor
// writes goes through here: a level with its physics file, and the colour
// sample export alone.
class AtomicSave
{
public:
    // Writes the whole content to the open file; false on failure.
    typedef std::function<bool(std::FILE*)> Writer;

    // The file at path (a symbolic link is followed to its target) will be
    // written by writer. Only a regular file or a name not taken yet is
    // replaced: commit() refuses a folder, device node, FIFO or socket.
    void add(const std::string& path, Writer writer);
    void add(const std::string& path, const std::string& content);

    // Writes and renames every added file; true only when all of them were
    // replaced. On false every target is as before and errorString() says why.
    // Temporary files and previous versions that killed saves of the same
    // targets left beside them are removed first.
    bool commit();
    // Why the commit failed, without the file's name (failedPath() gives it,
    // as it was added), so that a message names the file once. Both are empty
    // after a successful commit.
    const std::string& errorString() const { return m_error; }
    const std::string& failedPath() const { return m_failedPath; }

private:
    struct Entry
    {
        std::string path;
        Writer writer;
    };
    std::vector<Entry> m_entries;
    std::string m_error;
    std::string m_failedPath;
};

#endif // ATOMICSAVE_H
