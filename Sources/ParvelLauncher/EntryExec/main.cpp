// parvel-entry-exec: the executable of a bundle made from a desktop entry. It runs the
// entry's program with the words of its Exec line, read from the bundle's
// Resources/entry-exec, with its own arguments (the clone's arguments and documents) where
// the entry's file or URL field code stood. The program is started directly, never through
// a shell. Plain C++ without Qt: it only reads one small file and replaces itself.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t maximumBytes = 1 << 20;

int failure(const std::string &message)
{
    std::fprintf(stderr, "parvel-entry-exec: %s\n", message.c_str());
    return 127;
}

} // namespace

int main(int argc, char **argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return failure("cannot find its own bundle");
    std::string path(self, std::size_t(length));
    path = path.substr(0, path.rfind('/')) + "/../Resources/entry-exec";

    std::ifstream file(path, std::ios::binary);
    std::string data;
    if (file)
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (data.empty() || data.size() > maximumBytes)
        return failure("cannot read " + path);

    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = data.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(data.substr(start, end - start));
    fields.push_back(data.substr(start));
    if (fields.size() < 2 || fields[1].empty() || fields[1][0] != '/')
        return failure("no program in " + path);

    char *rest = nullptr;
    const unsigned long insertAt = std::strtoul(fields[0].c_str(), &rest, 10);
    const std::vector<std::string> words(fields.begin() + 1, fields.end());
    if (*rest != '\0' || insertAt < 1 || insertAt > words.size())
        return failure("a broken " + path);

    std::vector<char *> arguments;
    for (std::size_t i = 0; i < insertAt; ++i)
        arguments.push_back(const_cast<char *>(words[i].c_str()));
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    for (std::size_t i = insertAt; i < words.size(); ++i)
        arguments.push_back(const_cast<char *>(words[i].c_str()));
    arguments.push_back(nullptr);
    ::execv(words[0].c_str(), arguments.data());
    return failure(words[0] + ": " + std::strerror(errno));
}
