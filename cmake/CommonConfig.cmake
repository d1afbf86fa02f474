# Language level and warnings shared by every target of the project.
add_library(quandel_common INTERFACE)
target_compile_features(quandel_common INTERFACE cxx_std_20)
target_compile_options(quandel_common INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -pedantic>)
target_compile_definitions(quandel_common INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH)
target_include_directories(quandel_common INTERFACE ${PROJECT_SOURCE_DIR})

# Our own libraries are static, so that build/quandel needs nothing of ours beside it.
set(BUILD_SHARED_LIBS OFF)
