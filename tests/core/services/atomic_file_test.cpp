/*
 * Checks that writing or copying a file either succeeds completely or leaves what was there
 * untouched. Each case works in a temporary folder of its own, prepares it, runs one operation and
 * then looks at the result it returned and at the files on disk. The write cases also compare the
 * folder's entries, which would reveal a stray temporary file.
 */
#include "core/services/atomic_file.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace talevar {
namespace {

using test::folderEntries;
using test::readFile;
using test::writeFile;

struct WriteCase {
    const char* name;
    // Prepares the folder and returns the path to write to.
    std::function<QString(const QString& root)> prepare;
    // In bytes, and also the switch for the large content: a case with a limit writes 4096 bytes,
    // the others write "new".
    rlim_t sizeLimit; // 0: none
    bool expectWritten;
    // What must be found afterwards: a path below root and its content.
    const char* checkedFile;
    QByteArray expectedContent;
    QStringList expectedEntries; // of root: no temporary files left behind
};

TEST(WriteFileAtomically, ReplacesWholeFileOrLeavesTheOldOneIntact) {
    // Far above the limit of 64 bytes, so the write has to break off partway.
    const QByteArray large(4096, 'n');
    const WriteCase cases[] = {
        {"replaces an existing file",
         [](const QString& root) {
             writeFile(root + "/hero.json", "old");
             return root + "/hero.json";
         },
         0, true, "hero.json", "new", {"hero.json"}},
        {"creates a missing file",
         [](const QString& root) { return root + "/hero.json"; }, 0, true, "hero.json", "new", {"hero.json"}},
        {"target is an existing folder",
         [](const QString& root) {
             // Makes hero.json a folder with something in it, so the target cannot be replaced by
             // a file.
             writeFile(root + "/hero.json/inside.txt", "kept");
             return root + "/hero.json";
         },
         0, false, "hero.json/inside.txt", "kept", {"hero.json"}},
        {"a parent of the target is a regular file",
         [](const QString& root) {
             writeFile(root + "/characters", "kept");
             return root + "/characters/hero.json";
         },
         0, false, "characters", "kept", {"characters"}},
        {"the disk fills up during the write",
         [](const QString& root) {
             // Written before the limit is set, so the old file is complete when the failing write
             // begins.
             writeFile(root + "/hero.json", "old");
             return root + "/hero.json";
         },
         64, false, "hero.json", "old", {"hero.json"}},
    };
    for (const WriteCase& c : cases) {
        // Where the platform offers no such limit the case is skipped, because the write would
        // simply succeed.
        if (c.sizeLimit && !test::FileSizeLimit::kSupported)
            continue;
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString target = c.prepare(root.path());
        const QByteArray bytes = c.sizeLimit ? large : QByteArray("new");
        bool written = false;
        if (c.sizeLimit) {
            // Kept to this block so that the limit covers the write alone and not the checks that
            // follow.
            test::FileSizeLimit limit(c.sizeLimit);
            written = writeFileAtomically(target, bytes);
        } else {
            written = writeFileAtomically(target, bytes);
        }
        EXPECT_EQ(written, c.expectWritten);
        EXPECT_EQ(readFile(root.path() + "/" + c.checkedFile), c.expectedContent);
        EXPECT_EQ(folderEntries(root.path()), c.expectedEntries);
    }
}

TEST(CopyFileAtomically, FailsWithoutTouchingTheTargetWhenTheSourceCannotBeRead) {
    const struct {
        const char* name;
        const char* source; // below root
    } cases[] = {
        {"missing source", "missing.jpg"},
        {"source is a folder", "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QDir(root.path()).mkdir("folder");
        writeFile(root.path() + "/target.jpg", "old");
        EXPECT_FALSE(copyFileAtomically(root.path() + "/" + c.source, root.path() + "/target.jpg"));
        // The return value alone is not enough: a copy that emptied the target before opening the
        // source would also report failure.
        EXPECT_EQ(readFile(root.path() + "/target.jpg"), "old");
    }
}

} // namespace
} // namespace talevar
