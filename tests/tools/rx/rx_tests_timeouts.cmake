# Read by CTest after the headless receiver's discovered tests: the ones that may take
# longer than the default 60 s before they count as hung, each with why.

# Writes one recording in nine formats, at rates up to 96 kHz, and decodes each through the
# headless receiver: about 15 s of processor time under ThreadSanitizer, which a machine
# busy with other work stretches beyond a minute.
set_tests_properties(HeadlessReceiver.EveryRecordingFormatDecodesTheSameBlocks
                     PROPERTIES TIMEOUT 180)
