#pragma once

// Why an archive could not be opened or a statement failed.
enum class ArchiveError {
    None,
    FileMissing,   // the file does not exist
    NotAnArchive,  // wrong password, not an archive (an empty file, a file without the practice's tables), truncated or corrupt
    NoCipher,      // the engine is not the encrypting one
    ReadOnly,      // a write on an archive opened read-only
    Statement,     // the statement failed (bad SQL, constraint, ...)
    Busy,          // another process holds the archive locked
    Duplicate,     // a write would repeat a key or another unique value
    DiskFull,      // the disk (or the server's) has no room left for the write
};
