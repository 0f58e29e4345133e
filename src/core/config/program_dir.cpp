/*
 * Picks the program directory and keeps model picture paths inside its Models folder.
 * resolveProgramDir tries the QUELLON_HOME override first, then the executable's folder when a
 * file can be created there and it is not a system folder, and finally the user data folder. The
 * three picture functions all go through insideModelsFolder, which resolves both paths before
 * comparing them, so they accept and refuse the same paths. The stored form is relative to the
 * program directory and uses backslashes; withSlashes turns it back into forward slashes before it
 * is joined.
 */
#include "core/config/program_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace quellon {

namespace {

// Checks writability by really creating a file and removing it again, not by reading permissions.
// The random suffix keeps two probes from sharing a name. An empty or missing directory gives
// false.
bool canCreateFileIn(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return false;
    std::random_device rd;
    const fs::path probe = fs::path(dir) / (".quellon-probe-" + std::to_string(rd()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
    fs::remove(probe, ec);
    return true;
}

// weakly_canonical follows symbolic links in the leading parts that exist and folds "..". When it
// fails, the path is only normalised lexically, so it can still be compared, but without links
// followed.
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

// config.ini may store either separator, and only '/' separates here, so "Models\a.jpg" becomes
// "Models/a.jpg" before the path is built.
fs::path withSlashes(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '\\', '/');
    return fs::path(s);
}

Message outsideWarning(std::string_view stored, std::string_view modelName) {
    return Message{"Warning", "The picture path \"" + std::string(stored) + "\" of model \"" +
                                  std::string(modelName) +
                                  "\" leads outside the folder Models; the file is left alone."};
}

// A folder of installed programs: the program's files never go there, even
// for a user (root) who could write them.
bool systemProgramFolder(const std::string& dir) {
    // Normalising first folds "/usr/../home/x" into "/home/x". The prefix only matches whole
    // components: "/usr" and "/usr/lib" match, "/usrx" does not, because the root must be followed
    // by '/' or the end.
    const std::string d = fs::path(dir).lexically_normal().string();
    const auto under = [&d](std::string_view root) {
        return d.size() >= root.size() && d.compare(0, root.size(), root) == 0 &&
               (d.size() == root.size() || d[root.size()] == '/');
    };
    return under("/usr") || under("/bin") || under("/sbin") || under("/opt");
}

}  // namespace

std::string resolveProgramDir(const std::string& executableDir, const std::string& userDataDir) {
    // An empty QUELLON_HOME counts as unset.
    if (const char* home = std::getenv("QUELLON_HOME"); home && *home) return home;
    if (!systemProgramFolder(executableDir) && canCreateFileIn(executableDir)) return executableDir;
    std::error_code ec;
    fs::create_directories(userDataDir, ec);
    return userDataDir;
}

std::string modelsFolder(const std::string& programDir) {
    return (fs::path(programDir) / "Models").string();
}

// Models itself gives "." and is refused. A path with no relative form at all gives an empty
// result and is refused too. For example, /p/Models/../x.jpg resolves to /p/x.jpg, gives
// "../x.jpg" and is refused.
bool insideModelsFolder(const std::string& programDir, const std::string& path) {
    if (path.empty()) return false;
    const fs::path models = resolved(fs::path(programDir) / "Models");
    const fs::path target = resolved(fs::path(path));
    const fs::path rel = target.lexically_relative(models);
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

PicturePath modelPicturePath(const std::string& programDir, std::string_view name) {
    // Separators would leave Models or reach into subfolders; bytes below 0x20 and 0x7F are
    // refused as control characters.
    const bool bad = std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
    PicturePath out;
    const std::string path =
        (fs::path(programDir) / "Models" / (std::string(name) + ".jpg")).string();
    // A clean name can still fail the resolved check, for example when the picture exists as a
    // symbolic link leading out of Models.
    if (bad || !insideModelsFolder(programDir, path)) {
        out.message =
            Message{"Warning",
                    "The name of model cannot contain \\, / or control characters, because it "
                    "names the model's picture file. Change it."};
        return out;
    }
    out.path = path;
    return out;
}

PicturePath storedPicturePath(const std::string& programDir, std::string_view stored,
                              std::string_view modelName) {
    PicturePath out;
    const fs::path rel = withSlashes(stored);
    const std::string path = (fs::path(programDir) / rel).lexically_normal().string();
    // An absolute stored path is refused even when it points into Models. Lexical normalisation
    // turns "Models\..\..\x.jpg" into "../x.jpg", which then fails the inside check.
    if (rel.is_absolute() || !insideModelsFolder(programDir, path)) {
        out.message = outsideWarning(stored, modelName);
        return out;
    }
    out.path = path;
    return out;
}

std::optional<std::string> storedPictureForm(const std::string& programDir,
                                             const std::string& path) {
    if (!insideModelsFolder(programDir, path)) return std::nullopt;
    std::string rel;
    // A path spelled under programDir has the prefix and one separator cut off: "/p/Models/a.jpg"
    // with "/p" gives "Models/a.jpg". Any other spelling, such as one through a link, is made
    // relative between the resolved forms.
    if (path.size() > programDir.size() && path.compare(0, programDir.size(), programDir) == 0 &&
        (path[programDir.size()] == '/' || path[programDir.size()] == '\\')) {
        rel = path.substr(programDir.size() + 1);
    } else {
        rel = resolved(fs::path(path)).lexically_relative(resolved(fs::path(programDir))).string();
    }
    // Turned into the backslash form config.ini stores, "Models\a.jpg".
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return rel;
}

}  // namespace quellon
