# The edges between the layers, checked when the build is configured: a
# library's whole link (what it names, and what those name in turn) must not
# reach a layer above it.

# Every target in the link of `target`, `target` included.
function(wq_link_closure target out)
    set(seen "")
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo t)
        if(NOT TARGET ${t} OR t IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            set(direct "")
        else()
            get_target_property(direct ${t} LINK_LIBRARIES)
        endif()
        get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
        foreach(l IN LISTS direct iface)
            if(l AND NOT l MATCHES "NOTFOUND$")
                list(APPEND todo ${l})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when the link of `target` holds a target whose
# name matches `pattern`; `why` says what the layer must do without.
function(wq_refuse_links target pattern why)
    wq_link_closure(${target} closure)
    foreach(l IN LISTS closure)
        if(l MATCHES "${pattern}")
            message(FATAL_ERROR "${target} links ${l}: ${why}")
        endif()
    endforeach()
endfunction()
