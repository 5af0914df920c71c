#include "io/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "io/whole_file_group.h"

namespace {

// One slot per file being written at the same time: the batch tool's
// workers, at most 1024 of them, each write one file and hold up to
// kMaxFilesAside more in a group (whole_file_group.h) until it is
// committed, and its main thread writes one more.
constexpr int kSlotCount = 26 * 1024;
static_assert(kSlotCount >= 1024 * (kMaxFilesAside + 1) + 1);
constexpr size_t kNameSize = 128;

// A slot is a small seqlock: `sequence` is odd while its owner changes it,
// so a handler that reads it between two equal even values read a whole
// entry. The fields are atomics so that those reads are no data race.
// Every field starts at zero (`folder` counts only once the slot is live),
// so the table is no work at start: written by every process before main,
// its 3.7 MB took 5 of a tool's 8 ms from start to end on a usage error.
struct Slot {
  std::atomic<bool> is_taken{false};
  std::atomic<uint32_t> sequence{0};
  std::atomic<bool> is_live{false};
  std::atomic<int> folder{0};
  std::atomic<char> name[kNameSize] = {};
};

// Fails to compile unless a slot can be made at compile time, which keeps
// the table in zeroed memory, with no work before main.
[[maybe_unused]] constexpr Slot kFreeSlot;

Slot slots[kSlotCount];

static_assert(std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<char>::is_always_lock_free,
              "the signal handler reads the slots without locks");

void SetEntry(Slot* slot, bool is_live, int folder, const std::string& name) {
  slot->sequence.fetch_add(1, std::memory_order_acq_rel);
  slot->is_live.store(is_live, std::memory_order_relaxed);
  slot->folder.store(folder, std::memory_order_relaxed);
  for (size_t i = 0; i < kNameSize; ++i) {
    slot->name[i].store(i < name.size() ? name[i] : '\0',
                        std::memory_order_relaxed);
  }
  slot->sequence.fetch_add(1, std::memory_order_release);
}

// Copies the entry of `slot` when it is live and whole; false otherwise.
bool ReadEntry(const Slot& slot, int* folder, char* name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    const bool is_live = slot.is_live.load(std::memory_order_relaxed);
    *folder = slot.folder.load(std::memory_order_relaxed);
    for (size_t i = 0; i < kNameSize; ++i) {
      name[i] = slot.name[i].load(std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) == before) {
      return is_live;
    }
  }
  return false;
}

// Set once a signal ends the process: no temporary is entered after it.
std::atomic<bool> is_ending{false};

void RemoveAndRaise(int signal_number) {
  is_ending.store(true);
  RemoveTemporaryFiles();
  // The handler was installed with SA_RESETHAND, so the default action is
  // back; the signal raised here ends the process once the handler returns.
  raise(signal_number);
}

void InstallHandler(int signal_number) {
  struct sigaction current = {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = RemoveAndRaise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

int EnterTemporaryFile(int folder, const std::string& name) {
  if (name.size() >= kNameSize || is_ending.load()) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    if (slots[i].is_taken.load(std::memory_order_relaxed)) continue;
    bool is_taken = false;
    if (slots[i].is_taken.compare_exchange_strong(is_taken, true)) {
      SetEntry(&slots[i], true, folder, name);
      return i;
    }
  }
  return -1;
}

void LeaveTemporaryFile(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  SetEntry(&slots[slot], false, -1, std::string());
  slots[slot].is_taken.store(false, std::memory_order_release);
}

void RemoveTemporaryFiles() {
  // Other threads go on writing meanwhile: a second pass removes what they
  // created behind the first, which took long where it removed many files
  // (the batch tool's workers hold a group of them each).
  for (int pass = 0; pass < 2; ++pass) {
    for (const Slot& slot : slots) {
      // Most slots are free: passing them by at once keeps a pass short.
      if (!slot.is_taken.load(std::memory_order_acquire)) continue;
      int folder = -1;
      char name[kNameSize];
      if (ReadEntry(slot, &folder, name)) unlinkat(folder, name, 0);
    }
  }
}

void RemoveTemporaryFilesOnSignals() {
  InstallHandler(SIGINT);
  InstallHandler(SIGTERM);
}
