// The main executable of the fixture application bundles that tests make (Support/FixtureApps).
// It records how it was started, then waits until it is asked to terminate.
//
// Record: one file "<pid>.launch" per start, written atomically into the folder named by
// PARVEL_FIXTURE_RECORD_DIR, else into "Contents/Resources/launches" of its own bundle. The
// file is a list of NUL-terminated fields, each one letter followed by text: "P" process id,
// "X" executable path, "C" working folder, "A" one argument (in order), "E" one "KEY=VALUE".
//
// With PARVEL_FIXTURE_EXIT set to a number it exits with that status right after recording;
// otherwise SIGTERM or SIGINT ends it with status 0.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern char **environ;

namespace {

void onTerminate(int)
{
    _exit(0);
}

std::string executablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

void add(std::string &record, char kind, const std::string &text)
{
    record += kind;
    record += text;
    record += '\0';
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    const std::string executable = executablePath();
    const char *recordFolder = std::getenv("PARVEL_FIXTURE_RECORD_DIR");
    const std::filesystem::path folder = recordFolder && *recordFolder
        ? std::filesystem::path(recordFolder)
        : std::filesystem::path(executable).parent_path().parent_path() / "Resources" / "launches";

    std::string record;
    add(record, 'P', std::to_string(getpid()));
    add(record, 'X', executable);
    char cwd[PATH_MAX];
    add(record, 'C', getcwd(cwd, sizeof cwd) ? cwd : "");
    for (int i = 1; i < argc; ++i)
        add(record, 'A', argv[i]);
    for (char **variable = environ; *variable; ++variable)
        add(record, 'E', *variable);

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = folder / (std::to_string(getpid()) + ".launch");
    const std::filesystem::path partial = folder / (std::to_string(getpid()) + ".partial");
    if (FILE *file = std::fopen(partial.c_str(), "wb")) {
        const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
        if (std::fclose(file) == 0 && written)
            std::filesystem::rename(partial, target, error);
    }

    if (const char *status = std::getenv("PARVEL_FIXTURE_EXIT"); status && *status)
        return std::atoi(status);
    for (;;)
        pause();
}
