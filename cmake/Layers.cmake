# The engine's layers: every library (and program) with the folders or
# files it is built from and the libraries it may use, bottom to top. A
# source may include the headers of its own library and of every library
# below it through these lists, nothing else. pk_library refuses DEPS that
# are not listed here, and the ctest test "layering.includes" checks every
# #include of the tree against the lists (cmake/CheckLayers.cmake).
#
# pk_layer(NAME PATHS folder-or-file... [DEPS library...])
# A path owns every file below it that no longer listed path owns.
macro(pk_layer name)
  cmake_parse_arguments(_PKL "" "" "PATHS;DEPS" ${ARGN})
  list(APPEND PK_LAYER_NAMES ${name})
  set(PK_LAYER_PATHS_${name} ${_PKL_PATHS})
  set(PK_LAYER_DEPS_${name} ${_PKL_DEPS})
endmacro()

set(PK_LAYER_NAMES)
pk_layer(pk_platform          PATHS platform)
pk_layer(pk_platform_headless PATHS platform/headless DEPS pk_platform)
pk_layer(pk_platform_sdl      PATHS platform/sdl DEPS pk_platform)
pk_layer(pk_base              PATHS base DEPS pk_platform)
pk_layer(pk_image             PATHS graphics/image DEPS pk_base pk_platform)
pk_layer(pk_math              PATHS graphics/scene)
pk_layer(pk_resources         PATHS resources DEPS pk_base pk_platform)
pk_layer(pk_input             PATHS input DEPS pk_base pk_resources)
pk_layer(pk_sprite            PATHS graphics/sprite DEPS pk_image pk_resources pk_base)
pk_layer(pk_present           PATHS present DEPS pk_image pk_base pk_platform)
pk_layer(pk_save              PATHS save DEPS pk_base pk_image pk_sprite pk_scenario pk_sound)
pk_layer(pk_scenario          PATHS scenario DEPS pk_base pk_resources)
pk_layer(pk_transition        PATHS transition DEPS pk_base pk_image pk_sprite pk_math)
pk_layer(pk_sound             PATHS sound DEPS pk_base pk_resources)
pk_layer(pk_ui                PATHS ui DEPS pk_base pk_image pk_sprite pk_present pk_input pk_resources pk_transition)
pk_layer(pk_setup             PATHS scenario/SetupReader.h scenario/SetupReader.cpp DEPS pk_scenario pk_ui)
pk_layer(pk_scene             PATHS scene DEPS pk_base pk_image pk_sprite pk_present pk_transition pk_math)
pk_layer(pk_flow              PATHS flow
  DEPS pk_base pk_image pk_present pk_ui pk_transition pk_sound pk_scenario)
pk_layer(pk_screens           PATHS screens
  DEPS pk_base pk_platform pk_image pk_sprite pk_input pk_save pk_ui pk_setup pk_flow pk_transition)
pk_layer(pk_interpreter       PATHS interpreter DEPS pk_scenario pk_ui pk_scene pk_input pk_save pk_sound)
pk_layer(pk_message           PATHS message
  DEPS pk_base pk_platform pk_image pk_sprite pk_input pk_ui pk_setup pk_save pk_sound)
# The scenario screen: the interpreter with its message window.
pk_layer(pk_snrscreen         PATHS scenario/DIBSnrScreen.h scenario/DIBSnrScreen.cpp scenario/DIBSnrScreen_message.cpp
  scenario/DIBSnrScreen_snapshot.cpp DEPS pk_interpreter pk_message pk_flow pk_screens)
pk_layer(pk_video             PATHS video DEPS pk_base pk_image pk_ui pk_flow pk_transition)
# The title: above the scenario screen it starts, so that neither links the other back.
pk_layer(pk_title             PATHS screens/title
  DEPS pk_base pk_platform pk_image pk_sprite pk_input pk_save pk_ui pk_setup pk_flow pk_transition pk_sound
  pk_screens pk_snrscreen pk_video)
pk_layer(pk_app               PATHS app
  DEPS pk_base pk_save pk_resources pk_sprite pk_present pk_input pk_sound pk_flow pk_interpreter pk_screens pk_snrscreen
  pk_video pk_title)
pk_layer(pelkora              PATHS app/main.cpp DEPS pk_app pk_platform_sdl pk_platform_headless)
# The authors' tools and the demo's picture maker: beside the engine, on its format libraries.
pk_layer(pk_pksc              PATHS tools/pksc DEPS pk_scenario pk_platform)
pk_layer(pk_pngfile           PATHS tools/mgdconv DEPS pk_sprite pk_platform)
pk_layer(pkarc                PATHS tools/pkarc DEPS pk_resources pk_platform)
pk_layer(pk_oggenc            PATHS tools/oggenc)
pk_layer(pk_curmake           PATHS tools/curmake DEPS pk_platform)
pk_layer(pk_demo_pictures     PATHS demo/images DEPS pk_sprite pk_platform)
pk_layer(pk_demo_sounds       PATHS demo/sound DEPS pk_oggenc)
# The headless game that tests, benchmarks and fuzzers run.
pk_layer(pk_gameharness       PATHS harness DEPS pk_app pk_scene pk_sprite pk_pksc pk_platform_headless)

# pk_layer_closure(NAME OUT)
# The libraries NAME may use: itself and everything below it.
function(pk_layer_closure name out)
  set(result ${name})
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo current)
    foreach(dep IN LISTS PK_LAYER_DEPS_${current})
      if(NOT dep IN_LIST result)
        list(APPEND result ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
