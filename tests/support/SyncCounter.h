#pragma once
// Counts the syncs (fsync, fdatasync) this process has asked of its disks, by standing in for the
// C library's own, which it then calls: a throw-away file must cost the caller none.
namespace calvora::test {

long SyncCalls();

} // namespace calvora::test
