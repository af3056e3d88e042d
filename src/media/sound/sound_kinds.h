// The parts of opening, reading, seeking and closing a SoundStream that
// belong to one kind; sound_stream.cpp picks them by the stream's kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "core/applet/byte_reader.h"

struct FileHandle;
struct SoundStream;

// ---- Inbuilt readers (on stream->file) -----------------------------------------
// The header readers fill format, length and data offset; false when the
// file is not one the reader takes (the open goes on to the native decoder).
bool iff_read_header(SoundStream* stream);
bool wave_read_header(SoundStream* stream);
// n frames at the stream's position, n already cut to the frames left; the
// frames delivered.
int64_t iff_read_frames(SoundStream* stream, uint8_t* buffer, int64_t n);
int64_t wave_read_frames(SoundStream* stream, uint8_t* buffer, int64_t n);

// Shared by both. The file as a ByteSource; when the file layer knows no
// size, reads end where the file does.
ByteSource stream_file_source(FileHandle* file);
// Up to bytes at offset into buffer, as many reads as it takes; the bytes read.
size_t read_at_most(FileHandle* file, int64_t offset, uint8_t* buffer, size_t bytes);
// Bytes at offset into buffer; what the file does not deliver is filled
// with silence. False when anything was missing.
bool read_or_silence(FileHandle* file, int64_t offset, uint8_t* buffer, size_t bytes, uint8_t silence);
// Frames are cut to what the file holds after the data offset when its
// size is known; the stream's length in bytes follows.
void cut_frames_to_file(SoundStream* stream);

// ---- The native decoder -----------------------------------------------------------
// On the stream's open file; ERR_OPENSOUND2 and ERR_READFILE name file.
ErrorCode native_stream_open(SoundStream* stream, const char* file);
int64_t native_stream_read(SoundStream* stream, void* buffer, int64_t n, int* end);
void native_stream_seek(SoundStream* stream, int64_t frame);
void native_stream_close(SoundStream* stream);

// ---- Plug-ins -----------------------------------------------------------------------
// 1 when a plug-in opened the file (the stream filled, *loader its plug-in).
int plugin_stream_open(SoundStream* stream, const char* file, const char* loaders, const char* adapter,
                       int32_t subsong, const void** loader);
int64_t plugin_stream_read(SoundStream* stream, void* buffer, int64_t n, int* end);
void plugin_stream_seek(SoundStream* stream, int64_t frame);
void plugin_stream_close(SoundStream* stream);
const char* plugin_stream_format_name(const SoundStream* stream);
