// parvel-entry-exec: the executable of a bundle made from a desktop entry. It runs the
// entry's program with the words of its Exec line, read from the bundle's
// Resources/entry-exec, with the entry's env variables set, the clone's own arguments before
// the first word that takes documents, and the documents filled in as GLib fills them: %f and
// %u take one document per process (one process per document, in order), %F and %U all of
// them; with documents and no such code, %f is taken as written at the end. The program is
// started directly, never through a shell. Plain C++ without Qt: it only reads one small file,
// starts the earlier processes and replaces itself with the last.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t maximumBytes = 1 << 20;
constexpr const char argumentsOption[] = "--parvel-entry-arguments=";

int failure(const std::string &message)
{
    std::fprintf(stderr, "parvel-entry-exec: %s\n", message.c_str());
    return 127;
}

// Letters, digits and "_", not starting with a digit: what a shell takes as a name.
bool isVariableName(const std::string &name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Control characters and bytes beyond ASCII as \xNN, so a name cannot rewrite the terminal.
std::string visible(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string escapedPercent(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A document as GLib holds it: its address, and its local path when it has one (a path, or a
// file address on this machine).
struct Document {
    std::string uri;
    std::optional<std::string> path;
};

Document documentOf(const std::string &text)
{
    if (text.empty() || text[0] == '/')
        return {text, text};
    std::size_t scheme = 0;
    while (scheme < text.size() && (std::isalnum(static_cast<unsigned char>(text[scheme])) || text[scheme] == '+' ||
                                    text[scheme] == '-' || text[scheme] == '.'))
        ++scheme;
    if (scheme < 2 || scheme >= text.size() || text[scheme] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {text, text}; // a relative path, as given
    std::string lower = text.substr(0, scheme);
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "file" || text.compare(scheme, 3, "://") != 0)
        return {text, std::nullopt};
    const std::size_t slash = text.find('/', scheme + 3);
    const std::string host = text.substr(scheme + 3, slash == std::string::npos ? std::string::npos : slash - scheme - 3);
    if (slash == std::string::npos || !(host.empty() || host == "localhost"))
        return {text, std::nullopt};
    std::string path;
    for (std::size_t i = slash; i < text.size() && text[i] != '#' && text[i] != '?'; ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            path += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            path += text[i];
        }
    }
    return {text, path};
}

std::optional<std::string> expandDocument(char code, const Document &document)
{
    switch (code) {
    case 'u':
    case 'U':
        // A local file goes as its path, unless its address has a fragment.
        if (document.path && document.uri.find('#') == std::string::npos)
            return document.path;
        return document.uri;
    case 'f':
    case 'F': return document.path;
    case 'd':
    case 'D':
        if (!document.path)
            return std::nullopt;
        if (const std::size_t slash = document.path->rfind('/'); slash != std::string::npos)
            return slash == 0 ? std::string("/") : document.path->substr(0, slash);
        return std::string(".");
    default:
        if (!document.path)
            return std::nullopt;
        return document.path->substr(document.path->rfind('/') == std::string::npos ? 0 : document.path->rfind('/') + 1);
    }
}

bool isDocumentCode(char code)
{
    return std::strchr("fFuUdDnN", code) != nullptr;
}

bool takesDocuments(const std::vector<std::string> &words)
{
    for (const std::string &word : words)
        for (std::size_t i = 0; i + 1 < word.size(); ++i)
            if (word[i] == '%' && (isDocumentCode(word[++i])))
                return true;
    return false;
}

// One start's arguments: the words with their codes filled from the documents from `next`
// on, which it moves past those it took.
std::vector<std::string> expandWords(const std::vector<std::string> &words, const std::vector<Document> &documents,
                                     std::size_t &next)
{
    std::vector<std::string> arguments;
    for (const std::string &word : words) {
        std::string current;
        bool inWord = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                current += word[i];
                inWord = true;
                continue;
            }
            const char code = word[++i];
            if (code == '%') {
                current += '%';
                inWord = true;
                continue;
            }
            const bool list = std::isupper(static_cast<unsigned char>(code));
            while (next < documents.size()) {
                const std::optional<std::string> text = expandDocument(code, documents[next++]);
                if (text) {
                    current += *text;
                    inWord = true;
                    // GLib puts a space between the documents of a list: each is a word.
                    if (list && next < documents.size()) {
                        arguments.push_back(current);
                        current.clear();
                        inWord = false;
                    }
                }
                if (!list)
                    break;
            }
        }
        if (inWord)
            arguments.push_back(current);
    }
    return arguments;
}

std::vector<char *> vectorOf(std::vector<std::string> &arguments)
{
    std::vector<char *> vector;
    for (std::string &argument : arguments)
        vector.push_back(argument.data());
    vector.push_back(nullptr);
    return vector;
}

// A process for an earlier document, not this one's child: the program that replaces this
// process never waits for it.
void startApart(std::vector<std::string> arguments)
{
    std::vector<char *> vector = vectorOf(arguments);
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::execv(vector[0], vector.data());
            ::_exit(failure(arguments[0] + ": " + std::strerror(errno)));
        }
        ::_exit(0);
    }
    if (middle > 0)
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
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

    // insertAt, the variable count, the variables, the words.
    char *rest = nullptr;
    const unsigned long insertAt = std::strtoul(fields[0].c_str(), &rest, 10);
    char *countRest = nullptr;
    const unsigned long variables = fields.size() > 1 ? std::strtoul(fields[1].c_str(), &countRest, 10) : 0;
    if (*rest != '\0' || !countRest || *countRest != '\0' || variables > fields.size() || fields.size() < 3 + variables)
        return failure("a broken " + path);
    const std::size_t firstWord = 2 + variables;
    const std::vector<std::string> words(fields.begin() + long(firstWord), fields.end());
    if (words[0].empty() || words[0][0] != '/')
        return failure("no program in " + path);
    if (insertAt < 1 || insertAt > words.size())
        return failure("a broken " + path);
    for (std::size_t i = 2; i < firstWord; ++i) {
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string::npos)
            return failure("a broken " + path);
        const std::string name = fields[i].substr(0, equals);
        // A name the shell could not set would reach the program as no variable it reads.
        if (!isVariableName(name)) {
            std::fprintf(stderr, "parvel-entry-exec: left out the variable \"%s\": not a variable name\n",
                         visible(name).c_str());
            continue;
        }
        if (::setenv(name.c_str(), fields[i].c_str() + equals + 1, 1) != 0)
            return failure("a broken " + path);
    }

    // The clone's arguments, then the documents when the launcher marked them apart.
    int cloneArguments = argc - 1;
    int firstArgument = 1;
    if (argc > 1 && std::strncmp(argv[1], argumentsOption, sizeof argumentsOption - 1) == 0) {
        char *countEnd = nullptr;
        const long count = std::strtol(argv[1] + sizeof argumentsOption - 1, &countEnd, 10);
        if (*countEnd != '\0' || count < 0 || count > argc - 2)
            return failure(std::string("a broken ") + argv[1]);
        cloneArguments = int(count);
        firstArgument = 2;
    }
    std::vector<std::string> line(words.begin(), words.begin() + long(insertAt));
    for (int i = firstArgument; i < firstArgument + cloneArguments; ++i)
        line.push_back(escapedPercent(argv[i]));
    line.insert(line.end(), words.begin() + long(insertAt), words.end());
    std::vector<Document> documents;
    for (int i = firstArgument + cloneArguments; i < argc; ++i)
        documents.push_back(documentOf(argv[i]));
    if (!documents.empty() && !takesDocuments(line))
        line.push_back("%f");

    // Every start but the last runs apart; the last becomes this process.
    std::size_t next = 0;
    std::vector<std::string> arguments = expandWords(line, documents, next);
    for (std::size_t before = 0; next < documents.size() && next > before;) {
        startApart(arguments);
        before = next;
        arguments = expandWords(line, documents, next);
    }
    std::vector<char *> vector = vectorOf(arguments);
    ::execv(vector[0], vector.data());
    return failure(arguments[0] + ": " + std::strerror(errno));
}
