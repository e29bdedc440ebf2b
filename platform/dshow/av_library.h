// FFmpeg's libraries, loaded at the first filter graph the way COM loads a class's DLL at its
// first CoCreateInstance: a program that opens no such movie starts without them installed. The
// source and decoder filters call them through g_av.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// clang-format off
#define KELMOR_AV_CALLS(X)                                                                             \
    X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_dict_free) X(av_dict_set)            \
    X(av_find_best_stream) X(av_frame_alloc) X(av_frame_clone) X(av_frame_free) X(av_frame_get_buffer) \
    X(av_frame_unref) X(av_log_format_line2) X(av_log_get_level) X(av_log_set_callback)                \
    X(av_log_set_level) X(av_max_alloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)        \
    X(av_read_frame) X(av_rescale) X(av_rescale_q) X(av_seek_frame) X(avcodec_alloc_context3)          \
    X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)          \
    X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet)                   \
    X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)                     \
    X(avformat_index_get_entries_count) X(avformat_open_input) X(swr_alloc_set_opts2) X(swr_convert)   \
    X(swr_free) X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getCoefficients)           \
    X(sws_getContext) X(sws_scale) X(sws_setColorspaceDetails)
// clang-format on

struct AVLIBRARY {
#define KELMOR_AV_FIELD(name) decltype(&::name) name;
    KELMOR_AV_CALLS(KELMOR_AV_FIELD)
#undef KELMOR_AV_FIELD
};

// Filled by LoadAvLibraries.
extern AVLIBRARY g_av;

// Loads the five libraries once (of the major versions built against); false, with one line on
// the debugger output naming what is missing, when one does not load or lacks a call.
bool LoadAvLibraries();
