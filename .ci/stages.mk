# CI's stages, one rule each, for make -k -j (.ci/run): a stage runs once the stages it needs
# have passed, and one whose need failed does not run. A stage that passed is the file
# build/ci/NAME.passed. The targets, their tested builds and the workflows are
# CMakePresets.json's, read by cmake/presets.cmake: this file names none of them.
#
# usage: make -k -j SLOTS -f .ci/stages.mk (every stage) or list (their names, in order).
SHELL := /bin/bash
logs := build/ci
query = $(shell cmake -D QUERY=$(1) $(if $(2),-D ARGUMENT=$(2)) -P cmake/presets.cmake)
# The Debian releases whose fresh roots prove the documents' lines: 12 and 13.
releases := bookworm trixie

stages :=
# stage NAME,NEEDS,COMMAND
define stage
stages += $(1)
$(logs)/$(1).passed: $(foreach need,$(2),$(logs)/$(need).passed)
	@bash .ci/stage.sh $(1) '$(3)' && touch $$@
endef

# Every workflow but the release ones, in the presets' order, which starts the longest first;
# the default one is the README's test command, exactly. The benchmark is built, not run: its
# figures are for a quiet machine, not for CI.
$(foreach workflow,$(call query,workflows),\
  $(eval $(call stage,workflow-$(workflow),,cmake --workflow --preset $(workflow))))
# The README's lines and a cross target's line of CONTRIBUTING.md in fresh roots.
$(foreach release,$(releases),\
  $(eval $(call stage,fresh-root-$(release),,bash .ci/fresh_root.sh $(release))))
# Every install line of the documents is the presets' own.
$(eval $(call stage,install-lines,,bash .ci/install_lines.sh))
# The release: the packages, each checked as a user gets it beside its target's tested build,
# and the whole release built once more, in a clone of its own, to the same bytes.
$(eval $(call stage,release-build,,bash release/build.sh))
$(foreach target,$(call query,targets),\
  $(eval $(call stage,release-check-$(target),release-build workflow-$(call query,tests,$(target)),bash release/check.sh $(target))))
$(eval $(call stage,release-reproducible,release-build,bash release/reproducible.sh))

all: $(stages:%=$(logs)/%.passed)
list:
	@echo $(stages)
.PHONY: all list
.DEFAULT_GOAL := all
