// Shared objects through the dynamic loader, with the checks made before
// any of a file's code may run.
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text_util.h"

namespace {

// The machine this player runs on: a plug-in must be built for it.
#if defined(__x86_64__)
constexpr uint16_t kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kOwnMachine = EM_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint16_t kOwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kOwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t kOwnMachine = EM_S390;
#elif defined(__loongarch64)
constexpr uint16_t kOwnMachine = 258;  // EM_LOONGARCH
#else
#error "the ELF machine of this architecture is not known"
#endif

const char* machine_name(uint16_t machine)
{
  static const struct {
    uint16_t machine;
    const char* name;
  } kNames[] = {
      {EM_386, "i386"},   {EM_ARM, "arm"},        {EM_X86_64, "x86-64"}, {EM_AARCH64, "aarch64"},
      {EM_RISCV, "riscv"}, {EM_PPC64, "ppc64"},   {EM_PPC, "ppc"},       {EM_S390, "s390"},
      {EM_MIPS, "mips"},  {EM_SPARCV9, "sparc64"}, {258, "loongarch"},
  };
  for (const auto& n : kNames)
    if (n.machine == machine) return n.name;
  return nullptr;
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int refuse(char* cause, size_t size, const char* text)
{
  text_copy_bounded(cause, size, text);
  return 0;
}

// What kind of thing that is no regular file the mode names.
const char* not_regular(mode_t mode)
{
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// A folder others may write to lets them replace the file, unless it is
// sticky and the file belongs to the user or root.
bool folder_guards(const char* real, const struct stat& file)
{
  char dir[PATH_MAX];
  text_copy_bounded(dir, sizeof dir, real);
  char* slash = std::strrchr(dir, '/');
  if (slash) slash[slash == dir ? 1 : 0] = '\0';
  struct stat st;
  if (stat(dir, &st) != 0) return false;
  if (!(st.st_mode & S_IWOTH)) return true;
  return (st.st_mode & S_ISVTX) && (file.st_uid == getuid() || file.st_uid == 0);
}

}  // namespace

int dynlib_check_header(const uint8_t* bytes, size_t size, char* cause, size_t cause_size)
{
  if (size == 0) return refuse(cause, cause_size, "an empty file");
  if (size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return refuse(cause, cause_size, "a Windows library");
  if (size < SELFMAG || std::memcmp(bytes, ELFMAG, SELFMAG) != 0)
    return refuse(cause, cause_size, "not an ELF shared object");
  if (size < sizeof(Elf64_Ehdr)) return refuse(cause, cause_size, "a truncated ELF header");
  if (bytes[EI_CLASS] != ELFCLASS64) return refuse(cause, cause_size, "a 32-bit library");
  if (bytes[EI_DATA] != ELFDATA2LSB) return refuse(cause, cause_size, "a big-endian library");
  if (bytes[EI_VERSION] != EV_CURRENT) return refuse(cause, cause_size, "an unknown ELF version");
  if (le16(bytes + offsetof(Elf64_Ehdr, e_type)) != ET_DYN)
    return refuse(cause, cause_size, "an ELF file but no shared object");
  uint16_t machine = le16(bytes + offsetof(Elf64_Ehdr, e_machine));
  if (machine != kOwnMachine) {
    const char* name = machine_name(machine);
    char text[64];
    if (name) std::snprintf(text, sizeof text, "built for %s", name);
    else std::snprintf(text, sizeof text, "built for machine %u", machine);
    return refuse(cause, cause_size, text);
  }
  return 1;
}

int dynlib_check_file(const char* path, char* cause, size_t cause_size)
{
  if (!path || path[0] != '/') return refuse(cause, cause_size, "not an absolute path");
  if (std::strlen(path) > DYNLIB_PATH_MAX) return refuse(cause, cause_size, "a path too long");
  if (std::strlen(path_file_part(path)) > DYNLIB_NAME_MAX) return refuse(cause, cause_size, "a file name too long");
  char real[PATH_MAX];
  if (!realpath(path, real)) return refuse(cause, cause_size, std::strerror(errno));
  if (std::strlen(real) > DYNLIB_PATH_MAX) return refuse(cause, cause_size, "a path too long");
  struct stat st;
  if (stat(real, &st) != 0) return refuse(cause, cause_size, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refuse(cause, cause_size, not_regular(st.st_mode));
  if (st.st_mode & S_IWOTH) return refuse(cause, cause_size, "writable by others");
  if (!folder_guards(real, st)) return refuse(cause, cause_size, "in a folder writable by others");
  // O_NONBLOCK: should the file have become a pipe since, the open does not wait.
  int fd = open(real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(cause, cause_size, std::strerror(errno));
  uint8_t head[DYNLIB_HEADER_SIZE];
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = pread(fd, head, sizeof head, 0);
  close(fd);
  if (got < 0) return refuse(cause, cause_size, "not a readable regular file");
  return dynlib_check_header(head, static_cast<size_t>(got), cause, cause_size);
}

int dynlib_readable_file(const char* path)
{
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, R_OK) == 0;
}

void* dynlib_open(const char* path, char* error, size_t error_size)
{
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* text = dlerror();
    text_copy_bounded(error, error_size, text ? text : "the library could not be loaded");
  }
  return library;
}

void* dynlib_symbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void dynlib_close(void* library)
{
  if (library) dlclose(library);
}

int dynlib_real_path(const char* path, char* buffer, size_t size)
{
  char real[PATH_MAX];
  if (!path || !realpath(path, real)) return 0;
  return text_copy_bounded(buffer, size, real);
}
