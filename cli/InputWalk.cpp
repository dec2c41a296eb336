#include "cli/InputWalk.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace tavoli::cli {

namespace {

// A directory's identity whatever the path that reaches it.
using DirectoryId = std::pair<dev_t, ino_t>;

std::string joinPath(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '/' ? directory + name : directory + "/" + name;
}

class Walker {
 public:
  Walker(std::vector<Input>& inputs, std::ostream& err, WalkReport& report)
      : FInputs(inputs), FErr(err), FReport(report) {}

  // Adds the files under `directory` (already known to be one, with identity `id`).
  void walk(const std::string& directory, DirectoryId id) {
    FOnPath.insert(id);
    for (const std::string& name : sortedEntries(directory)) {
      const std::string path = joinPath(directory, name);

      struct stat status {};

      if (::stat(path.c_str(), &status) != 0) {
        // A dangling link or an entry removed meanwhile.
        problem(path, std::generic_category().message(errno));
        continue;
      }
      if (S_ISDIR(status.st_mode)) {
        const DirectoryId child{status.st_dev, status.st_ino};
        if (FOnPath.contains(child)) {
          FErr << path << ": symbolic link loop, not followed\n";
          continue;
        }
        walk(path, child);
      } else if (S_ISREG(status.st_mode)) {
        FInputs.push_back({path, true});
      }
      // Devices, pipes and sockets found in a tree are not pictures to read.
    }
    FOnPath.erase(id);
  }

  void problem(const std::string& path, const std::string& reason) {
    FErr << path << ": " << reason << '\n';
    ++FReport.errors;
  }

 private:
  std::vector<std::string> sortedEntries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr) {
      problem(directory, "cannot open directory: " + std::generic_category().message(errno));
      return names;
    }
    while (const dirent* entry = ::readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Input>& FInputs;
  std::ostream& FErr;
  WalkReport& FReport;
  std::set<DirectoryId> FOnPath;
};

}  // namespace

std::vector<Input> collectInputs(const std::vector<std::string>& arguments, bool recursive,
                                 std::ostream& err, WalkReport& report) {
  std::vector<Input> inputs;
  Walker walker(inputs, err, report);
  for (const std::string& argument : arguments) {
    struct stat status {};

    if (argument == "-" || ::stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      // Missing and unreadable files are reported by the scan, in their place in the output.
      inputs.push_back({argument, false});
    } else if (!recursive) {
      walker.problem(argument, "is a directory (-r scans directories)");
    } else {
      walker.walk(argument, {status.st_dev, status.st_ino});
    }
  }
  return inputs;
}

}  // namespace tavoli::cli
