/* Gathers the registration table's pieces into the section "zukom", sorted
   by name (src/QORRegistrationTable.h), and places it inside the RELRO
   segment, which the dynamic loader makes read-only once it has relocated
   the entries. */
SECTIONS
{
  zukom : {
    KEEP(*(zukom$a))
    KEEP(*(SORT_BY_NAME(zukom$m*)))
    KEEP(*(zukom$z))
  }
}
INSERT AFTER .data.rel.ro;
