/*
 * Gives the screenshot test the names of the PNG files a full run must leave in its working
 * directory. The test sorts a copy and compares it with the directory's own listing, so a missing,
 * extra or repeated name fails there. It then opens each image by these names to check its content
 * and size.
 */
#pragma once

// The images the profiler's screenshot scenes save.

#include <QStringList>

namespace OrqShotImages {

// Every image of the 44 scenes, in their order (mainWindow saves two).
inline const QStringList &all()
{
    // One image for each of 44 scenes and a second for mainWindow make 45 entries.
    static const QStringList images = {
    "orq_welcome.png", "orq_configure_perf_metrics_dialog.png", "orq_run_dialog.png",
    "orq_python_profiling_run_dialog.png", "orq_python_profiling_explore.png", "orq_running_window.png",
    "orq_single_process_run_dialog.png", "orq_send_standard_input.png", "orq_custom_mpi_scripts.png",
    "orq_use_substitute_mpi_commands.png", "orq_standard_input_output.png", "orq_sourcecode_viewer.png",
    "orq_project_files.png", "orq_metrics_view.png", "orq_line_metrics.png", "orq_region_of_time.png",
    "orq_main_window_unmarked.png", "orq_main_window.png", "orq_openmp_regions_view.png", "orq_functions_view.png",
    "orq_processes_and_cores.png", "orq_gpu_line_metrics.png", "orq_gpu_source_code.png",
    "orq_gpu_run_dialog.png", "orq_gpu_kernels.png", "orq_gpu_kernels_no_analysis.png",
    "orq_gpu_memory_transfer_metrics.png", "orq_gpu_memory_transfer_callsites.png", "orq_gpu_warp_stalls.png",
    "orq_gpu_rocm_kernels.png", "orq_gpu_rocm_metrics.png", "orq_gpu_rocm_profiling.png",
    "orq_gpu_waiting_source_code.png", "orq_torsamp_tables_flat_view.png", "orq_torsamp_tables_tree_view.png",
    "orq_torsamp_sourcecode_glyphs.png", "orq_torsamp_run_dialog.png", "orq_torsamp_warning_messages.png",
    "orq_torsamp_popup_warning.png", "orq_caliper_selected_regions_chart.png", "orq_caliper_regions_tab.png",
    "orq_caliper_all_regions_view.png", "orq_thread_mode_selector.png", "orq_file_read_metrics.png",
    "orq_file_write_metrics.png",
};
    // Built at the first call and shared by const reference afterwards, so a caller that wants
    // another order must sort a copy.
    return images;
}

} // namespace OrqShotImages
