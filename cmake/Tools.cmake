# ostrel-render: the command-line analyser. Its classes form a small library that the program
# and the tests both link, on top of the plug-in's shared code.

add_library(ostrel_render_core STATIC
    tools/AudioFileHeader.cpp
    tools/AudioFileInput.cpp
    tools/DemoSignal.cpp
    tools/Float64SampleReader.cpp
    tools/GraphImageRenderer.cpp
    tools/LevelTableWriter.cpp
    tools/OfflineAnalyser.cpp
    tools/RenderOptions.cpp
    tools/RenderTool.cpp
    tools/RunCleanup.cpp
    tools/SafeOutputFile.cpp)
ostrel_use_shared_code(ostrel_render_core)

add_executable(ostrel-render tools/main.cpp)
ostrel_use_shared_code(ostrel-render)
target_link_libraries(ostrel-render PRIVATE ostrel_render_core)
