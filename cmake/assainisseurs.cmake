# Construction des essais sous AddressSanitizer et UndefinedBehaviorSanitizer (./tester, dans build-san).
option(KERVO_ASSAINISSEURS "Construire sous AddressSanitizer et UndefinedBehaviorSanitizer" OFF)
if(KERVO_ASSAINISSEURS)
  # Le premier rapport arrête le programme : un essai qui en produit un échoue.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)

  # Chaque programme garde ses bibliothèques chargées jusqu'au contrôle des fuites.
  add_library(kervo_garder_bibliotheques OBJECT "${CMAKE_CURRENT_LIST_DIR}/garder_bibliotheques.cpp")
  link_libraries(kervo_garder_bibliotheques)
  add_link_options(-Wl,--export-dynamic-symbol=dlclose)

  # Les options des assainisseurs sont posées par ctest lui-même, pour que « ctest » lancé seul dans
  # build-san les ait aussi ; une valeur déjà présente dans l'environnement l'emporte.
  set(_kervo_options "${CMAKE_BINARY_DIR}/options_assainisseurs.cmake")
  file(WRITE "${_kervo_options}" "\
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1\")
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")
endif()
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} \"suppressions=${CMAKE_SOURCE_DIR}/installer/fuites_tierces.supp:print_suppressions=0\")
endif()
# Le pilote logiciel dessine sur le fil principal et n'écrit pas de cache : sans ses fils encore
# vivants à la sortie, l'arrêt des fils du contrôle de fuites ne plante plus par intermittence.
if(NOT DEFINED ENV{LP_NUM_THREADS})
  set(ENV{LP_NUM_THREADS} 0)
endif()
if(NOT DEFINED ENV{MESA_SHADER_CACHE_DISABLE})
  set(ENV{MESA_SHADER_CACHE_DISABLE} true)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_kervo_options}")

  # Les bancs de mesure ne sont pas lancés sous assainisseurs : on ne les construit pas ici.
  function(_kervo_assainisseurs_sans_bancs)
    if(EXISTS "${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt")
      set_property(DIRECTORY "${CMAKE_SOURCE_DIR}/bench" PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _kervo_assainisseurs_sans_bancs)
endif()
