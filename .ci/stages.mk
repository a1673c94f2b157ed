# CI's stages, one rule each, for make -k -j (.ci/run): a stage runs once the stages it needs
# have passed, and one whose need failed does not run. A stage that passed is the file
# build/ci/NAME.passed. The targets and the workflows are CMakePresets.json's, read by
# cmake/presets.cmake: this file names none of the targets.
#
# usage: make -k -j SLOTS -f .ci/stages.mk (every stage) or list (their names, in order).
SHELL := /bin/bash
logs := build/ci
query = $(shell cmake -D QUERY=$(1) -P cmake/presets.cmake)
# The Debian releases whose fresh roots prove the documents' lines: 12 and 13.
releases := bookworm trixie

stages :=
# stage NAME,NEEDS,COMMAND
define stage
stages += $(1)
$(logs)/$(1).passed: $(foreach need,$(2),$(logs)/$(need).passed)
	@bash .ci/stage.sh $(1) '$(3)' && touch $$@
endef

# Every workflow but default, which the fresh roots run as the README writes it; the x86-64
# suite runs on the objects that ship in linux-x86_64's.
workflows := $(filter-out default,$(call query,workflows))
targets := $(call query,targets)
# Each target's whole chain is one stage, named after it: its one build, its suite, its
# packages and their checks. The presets list the longest chains first, those under qemu,
# and the stages start in that order; the release's second build, which needs nothing, and
# the fresh roots, as long as a chain, come after the first of them.
# The benchmark is built, not run: its figures are for a quiet machine, not for CI.
$(foreach workflow,$(firstword $(workflows)),\
  $(eval $(call stage,$(workflow),,cmake --workflow --preset $(workflow))))
# The release built once more without the suite, in a clone of its own while the targets'
# stages run, to the same bytes.
again := $(logs)/again/one/two/three/kelbo
$(eval $(call stage,release-again,,bash release/reproducible.sh --make $(again)))
# The README's lines and a cross target's line of CONTRIBUTING.md in fresh roots.
$(foreach release,$(releases),\
  $(eval $(call stage,fresh-root-$(release),,bash .ci/fresh_root.sh $(release))))
# The Debian source package, built and checked by Debian's own tools in fresh roots.
$(foreach release,$(releases),\
  $(eval $(call stage,debian-package-$(release),,bash .ci/fresh_root.sh --debian $(release))))
$(foreach workflow,$(wordlist 2,$(words $(workflows)),$(workflows)),\
  $(eval $(call stage,$(workflow),,cmake --workflow --preset $(workflow))))
# The release, collected from the targets' builds, and compared with the second build.
$(eval $(call stage,release,$(targets),bash release/build.sh --built))
$(eval $(call stage,release-reproducible,release release-again,bash release/reproducible.sh --with $(again)))

all: $(stages:%=$(logs)/%.passed)
list:
	@echo $(stages)
.PHONY: all list
.DEFAULT_GOAL := all
