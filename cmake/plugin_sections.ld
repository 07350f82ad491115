/* Added to GNU ld's own script for the plug-in DLLs: the unwind data (.xdata) goes with the
   read-only data instead of into a section of its own. Every section takes at least one 512-byte
   block of the file, and the plug-ins are small enough that one block fewer keeps each within
   its size. The exception directory still covers .pdata alone, whose entries point at the
   unwind data wherever it lies. */
SECTIONS
{
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
    KEEP(*(.xdata*))
  }
}
INSERT AFTER .text;
