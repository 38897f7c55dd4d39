#ifndef FILEIO_REASONS_H
#define FILEIO_REASONS_H

// The reasons every road of the file layer gives alike.
inline constexpr char kNoFileName[] = "no file name given";

#endif // FILEIO_REASONS_H
