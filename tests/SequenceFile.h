// A sequence file of a million frame lines (40 MB), made once for the
// benchmarks and the memory measurement.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/FrameLine.h"

inline constexpr int kFileLines = 1000000;

// Writes the file at `path` a few lines at a time, so making it costs no
// memory.
inline void WriteSequenceFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    uint8_t frame[FrameSize] = {};
    for (int i = 0; i < kFileLines; ++i) {
        for (int d = 0; d < FrameSize; ++d)
            frame[d] = uint8_t(i >> d);
        const std::string line = FormatFrameLine(frame) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

// The file, named `name` in the system's folder for temporary files.
inline std::string MakeSequenceFile(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    WriteSequenceFile(path);
    return path;
}
