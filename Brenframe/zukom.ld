/* Places a module's registration table, alone in the section "zukom"
   (QORInterfaceModule.h), inside the RELRO segment, which the dynamic loader
   makes read-only once it has relocated the entries. */
SECTIONS
{
  zukom : { KEEP(*(zukom)) }
}
INSERT AFTER .data.rel.ro;
