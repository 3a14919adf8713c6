# ostrel-render: the command-line analyser. Its classes form a small library that the program
# and the tests both link, on top of the plug-in's shared code. The command line is read with
# CLI11 (Debian's libcli11-dev, header-only).

find_package(CLI11 2.1 CONFIG REQUIRED)

add_library(ostrel_render_core STATIC
    tools/AudioFileHeader.cpp
    tools/AudioFileInput.cpp
    tools/DemoSignal.cpp
    tools/Float64SampleReader.cpp
    tools/GraphImageRenderer.cpp
    tools/LevelReadingTable.cpp
    tools/LevelTableWriter.cpp
    tools/OfflineAnalyser.cpp
    tools/PinkNoise.cpp
    tools/ReferenceCsv.cpp
    tools/RenderOptions.cpp
    tools/RenderTool.cpp
    tools/SpanAverage.cpp
    tools/SpectrogramBuilder.cpp
    tools/SpectrogramRenderer.cpp)
ostrel_use_shared_code(ostrel_render_core)
target_link_libraries(ostrel_render_core PUBLIC ostrel_safe_output PRIVATE CLI11::CLI11)

add_executable(ostrel-render tools/main.cpp)
ostrel_use_shared_code(ostrel-render)
target_link_libraries(ostrel-render PRIVATE ostrel_render_core)
