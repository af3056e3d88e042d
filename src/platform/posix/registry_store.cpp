#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text_encoding.h"
#include "platform/folders.h"

namespace {

constexpr const char* kMagic = "PMREG 1";
constexpr size_t kMaxStoreBytes = 64u << 20;

int normal_root(int root) { return root >= 0 && root <= 4 ? root : 4; }

bool same(const std::string& a, const std::string& b) { return utf8_compare_nocase(a.c_str(), b.c_str()) == 0; }

// Bytes below 32, 127 and the backslash as \xHH, everything else as it stands.
std::string escape(const std::string& bytes)
{
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 32 || c == 127 || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescape(const std::string& text, std::string* out)
{
  out->clear();
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) return false;
    if (c != '\\') {
      out->push_back(static_cast<char>(c));
      continue;
    }
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    int hi = hex_digit(text[i + 2]), lo = hex_digit(text[i + 3]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 3;
  }
  return true;
}

std::vector<std::string> split_tabs(const std::string& line)
{
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    size_t tab = line.find('\t', at);
    parts.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return parts;
    at = tab + 1;
  }
}

bool parse_line(const std::string& line, RegistryEntry* e)
{
  std::vector<std::string> f = split_tabs(line);
  if (f.size() < 3 || f[1].size() != 1 || f[1][0] < '0' || f[1][0] > '4') return false;
  e->root = f[1][0] - '0';
  if (!unescape(f[2], &e->key)) return false;
  if (f[0] == "K") {
    e->is_value = false;
    return f.size() == 3;
  }
  if (f[0] != "V" || f.size() != 6 || !unescape(f[3], &e->name)) return false;
  e->is_value = true;
  const std::string& type = f[4];
  if (type == "n") {
    const std::string& n = f[5];
    if (n.empty() || n.size() > 10) return false;
    uint64_t v = 0;
    for (char c : n) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    e->value.type = REGVAL_NUMBER;
    e->value.number = static_cast<uint32_t>(v);
    return true;
  }
  if (type != "s" && type != "b") return false;
  e->value.type = type == "s" ? REGVAL_STRING : REGVAL_BINARY;
  return unescape(f[5], &e->value.bytes);
}

// ---- The file ----

struct Locked {
  int fd = -1;
  explicit Locked(int how)
  {
    std::string dir = player_config_dir();
    if (dir.empty()) return;
    fd = open((dir + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, how) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~Locked()
  {
    if (fd >= 0) close(fd);  // closing releases the lock
  }
};

// 1 read (a missing file is an empty store), 0 unreadable or damaged.
int load(RegistryStore* store)
{
  store->entries.clear();
  int fd = open(registry_store_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 1 : 0;
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxStoreBytes) break;
  }
  close(fd);
  if (n < 0 || text.size() > kMaxStoreBytes) return 0;
  return registry_store_parse(text, store) ? 1 : 0;
}

int save(const RegistryStore& store)
{
  std::string path = registry_store_path();
  std::string tmp = path + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text = registry_store_format(store);
  // A store that load would refuse is never written: the old one stays.
  if (text.size() > kMaxStoreBytes) {
    close(fd);
    unlink(tmp.c_str());
    return 0;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  bool ok = done == text.size() && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) return 1;
  unlink(tmp.c_str());
  return 0;
}

}  // namespace

bool registry_store_parse(const std::string& text, RegistryStore* out)
{
  out->entries.clear();
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // every line ends in a newline
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kMagic) return false;
      first = false;
      continue;
    }
    RegistryEntry e;
    if (!parse_line(line, &e)) return false;
    out->entries.push_back(std::move(e));
  }
  return !first || text.empty();
}

std::string registry_store_format(const RegistryStore& store)
{
  std::string out = std::string(kMagic) + "\n";
  for (const RegistryEntry& e : store.entries) {
    std::string root(1, static_cast<char>('0' + normal_root(e.root)));
    if (!e.is_value) {
      out += "K\t" + root + "\t" + escape(e.key) + "\n";
      continue;
    }
    out += "V\t" + root + "\t" + escape(e.key) + "\t" + escape(e.name) + "\t";
    if (e.value.type == REGVAL_NUMBER) out += "n\t" + std::to_string(e.value.number) + "\n";
    else out += std::string(e.value.type == REGVAL_STRING ? "s" : "b") + "\t" + escape(e.value.bytes) + "\n";
  }
  return out;
}

bool registry_key_exists(const RegistryStore& store, int root, const std::string& key)
{
  if (key.empty()) return true;
  root = normal_root(root);
  for (const RegistryEntry& e : store.entries)
    if (!e.is_value && e.root == root && same(e.key, key)) return true;
  return false;
}

const RegistryValue* registry_find_value(const RegistryStore& store, int root, const std::string& key,
                                         const std::string& name)
{
  root = normal_root(root);
  for (const RegistryEntry& e : store.entries)
    if (e.is_value && e.root == root && same(e.key, key) && same(e.name, name)) return &e.value;
  return nullptr;
}

void registry_add_key(RegistryStore* store, int root, const std::string& key)
{
  root = normal_root(root);
  for (size_t at = 0; at <= key.size(); at++) {
    if (at < key.size() && key[at] != '\\') continue;
    std::string level = key.substr(0, at);
    if (!level.empty() && !registry_key_exists(*store, root, level))
      store->entries.push_back(RegistryEntry{root, level, false, "", {}});
  }
}

void registry_set_value(RegistryStore* store, int root, const std::string& key, const std::string& name,
                        const RegistryValue& value)
{
  registry_add_key(store, root, key);
  root = normal_root(root);
  for (RegistryEntry& e : store->entries) {
    if (e.is_value && e.root == root && same(e.key, key) && same(e.name, name)) {
      e.value = value;
      return;
    }
  }
  store->entries.push_back(RegistryEntry{root, key, true, name, value});
}

std::string registry_store_path() { return player_config_dir() + "/registry"; }

int registry_open_key(int root, const std::string& key)
{
  Locked lock(LOCK_SH);
  RegistryStore store;
  return lock.fd >= 0 && load(&store) && registry_key_exists(store, root, key);
}

int registry_read_value(int root, const std::string& key, const std::string& name, RegistryValue* out)
{
  Locked lock(LOCK_SH);
  RegistryStore store;
  if (lock.fd < 0 || !load(&store)) return 0;
  const RegistryValue* v = registry_find_value(store, root, key, name);
  if (!v) return 0;
  *out = *v;
  return 1;
}

int registry_create_key(int root, const std::string& key)
{
  Locked lock(LOCK_EX);
  RegistryStore store;
  if (lock.fd < 0 || !load(&store)) return 0;
  if (registry_key_exists(store, root, key)) return 1;
  registry_add_key(&store, root, key);
  return save(store);
}

int registry_write_value(int root, const std::string& key, const std::string& name, const RegistryValue& value)
{
  Locked lock(LOCK_EX);
  RegistryStore store;
  if (lock.fd < 0 || !load(&store)) return 0;
  registry_set_value(&store, root, key, name, value);
  return save(store);
}
