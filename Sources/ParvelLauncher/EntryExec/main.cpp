// parvel-entry-exec: the executable of a bundle made from a desktop entry. It runs the
// entry's program with the words of its Exec line, read from the bundle's
// Resources/entry-exec, with the entry's env variables set and its own arguments (the clone's
// arguments and documents) where the entry's file or URL field code stood. The program is
// started directly, never through a shell. Plain C++ without Qt: it only reads one small file
// and replaces itself.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t maximumBytes = 1 << 20;

int failure(const std::string &message)
{
    std::fprintf(stderr, "parvel-entry-exec: %s\n", message.c_str());
    return 127;
}

// A document the launcher hands over: a URL or a local file. Options, their values and the
// profile folder a strategy names are no documents.
bool isDocument(const char *argument)
{
    if (argument[0] == '/') {
        struct stat status;
        return ::stat(argument, &status) != 0 || !S_ISDIR(status.st_mode);
    }
    const char *colon = std::strchr(argument, ':');
    if (!colon || colon - argument < 2)
        return false;
    for (const char *c = argument; c < colon; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '-' || *c == '.'))
            return false;
    return std::isalpha(static_cast<unsigned char>(argument[0]));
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

    // insertAt, the variable count, the variables, the document's prefix and suffix, the words.
    char *rest = nullptr;
    const unsigned long insertAt = std::strtoul(fields[0].c_str(), &rest, 10);
    char *countRest = nullptr;
    const unsigned long variables = fields.size() > 1 ? std::strtoul(fields[1].c_str(), &countRest, 10) : 0;
    if (*rest != '\0' || !countRest || *countRest != '\0' || variables > fields.size() || fields.size() < 5 + variables)
        return failure("a broken " + path);
    const std::size_t firstWord = 4 + variables;
    const std::string &prefix = fields[2 + variables];
    const std::string &suffix = fields[3 + variables];
    const std::vector<std::string> words(fields.begin() + long(firstWord), fields.end());
    if (words[0].empty() || words[0][0] != '/')
        return failure("no program in " + path);
    if (insertAt < 1 || insertAt > words.size())
        return failure("a broken " + path);
    for (std::size_t i = 2; i < firstWord - 2; ++i) {
        const std::size_t equals = fields[i].find('=');
        if (equals == 0 || equals == std::string::npos ||
            ::setenv(fields[i].substr(0, equals).c_str(), fields[i].c_str() + equals + 1, 1) != 0)
            return failure("a broken " + path);
    }

    // A word that held the code with more (--file=%f) is made once per document.
    std::vector<std::string> documents;
    documents.reserve(std::size_t(argc));
    const bool wrap = !prefix.empty() || !suffix.empty();
    std::vector<char *> arguments;
    for (std::size_t i = 0; i < insertAt; ++i)
        arguments.push_back(const_cast<char *>(words[i].c_str()));
    for (int i = 1; i < argc; ++i) {
        if (wrap && isDocument(argv[i])) {
            documents.push_back(prefix + argv[i] + suffix);
            arguments.push_back(documents.back().data());
        } else {
            arguments.push_back(argv[i]);
        }
    }
    for (std::size_t i = insertAt; i < words.size(); ++i)
        arguments.push_back(const_cast<char *>(words[i].c_str()));
    arguments.push_back(nullptr);
    ::execv(words[0].c_str(), arguments.data());
    return failure(words[0] + ": " + std::strerror(errno));
}
